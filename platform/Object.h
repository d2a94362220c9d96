#pragma once
// Object: the root of every class of the system, and Ref<T>, the one shared
// pointer used project-wide.
//
// Objects count their holders intrusively. The count is atomic because
// content and resources are built on the loader thread and used on the main
// thread. An object is destroyed when its last Ref goes; a plain pointer
// never owns. Copying an object never copies its count.

#include <atomic>
#include <cstddef>
#include <string>
#include <utility>

namespace vt {

class Class;

class Object
{
public:
    Object() noexcept;
    Object(const Object&) noexcept;
    Object& operator=(const Object&) noexcept { return *this; }
    virtual ~Object();

    /// The class record of the object's most derived registered class.
    virtual const Class* getClass() const noexcept;
    /// The class record of `Object` itself.
    static const Class* staticClass() noexcept;

    /// Default text: the class name and the object's address in hexadecimal.
    virtual std::string toString() const;
    /// 1 when this orders after `other`, -1 before, 0 equal; by address here.
    virtual int compare(const Object* other) const;

    void retain() const noexcept { _refs.fetch_add(1, std::memory_order_relaxed); }
    void release() const noexcept
    {
        if (_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            destroy();
    }
    [[nodiscard]] int refCount() const noexcept { return _refs.load(std::memory_order_relaxed); }

    /// Number of objects alive in the process, made on any thread and
    /// freed on any; tests use it to find leaks. Each thread counts on its
    /// own, so what other threads did is seen once their work is known to be
    /// done (a join, a lock, an acquire of what they released).
    static long liveCount() noexcept;

protected:
    /// Called when the last reference goes. Classes whose objects head long
    /// chains (lists) override it to release the chain without recursion.
    virtual void destroy() const noexcept { delete this; }

private:
    mutable std::atomic<int> _refs{0};
};

/// Shared, intrusive reference to an Object (or Null).
template <class T>
class Ref
{
public:
    Ref() noexcept = default;
    Ref(std::nullptr_t) noexcept {}
    Ref(T* p) noexcept : _p(p)
    {
        if (_p)
            _p->retain();
    }
    Ref(const Ref& o) noexcept : Ref(o._p) {}
    Ref(Ref&& o) noexcept : _p(std::exchange(o._p, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) noexcept : Ref(o.get())
    {
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(Ref<U>&& o) noexcept : _p(o.detach())
    {
    }
    ~Ref()
    {
        if (_p)
            _p->release();
    }

    Ref& operator=(const Ref& o) noexcept
    {
        Ref(o).swap(*this);
        return *this;
    }
    Ref& operator=(Ref&& o) noexcept
    {
        Ref(std::move(o)).swap(*this);
        return *this;
    }
    Ref& operator=(std::nullptr_t) noexcept
    {
        Ref().swap(*this);
        return *this;
    }

    void swap(Ref& o) noexcept { std::swap(_p, o._p); }
    /// Gives up ownership without releasing.
    T* detach() noexcept { return std::exchange(_p, nullptr); }

    [[nodiscard]] T* get() const noexcept { return _p; }
    T* operator->() const noexcept { return _p; }
    T& operator*() const noexcept { return *_p; }
    explicit operator bool() const noexcept { return _p != nullptr; }

    template <class U>
    bool operator==(const Ref<U>& o) const noexcept
    {
        return static_cast<const Object*>(_p) == static_cast<const Object*>(o.get());
    }
    bool operator==(std::nullptr_t) const noexcept { return _p == nullptr; }
    bool operator==(const Object* o) const noexcept { return _p == o; }

private:
    T* _p = nullptr;
};

template <class T, class... Args>
Ref<T> make(Args&&... args)
{
    return Ref<T>(new T(std::forward<Args>(args)...));
}

/// Checked downcast through C++ RTTI; Null when the object is not a T.
template <class T, class U>
Ref<T> cast(const Ref<U>& r) noexcept
{
    return Ref<T>(dynamic_cast<T*>(r.get()));
}
template <class T, class U>
T* cast(U* p) noexcept
{
    return dynamic_cast<T*>(p);
}

/// A text travelling where "any object" is expected (hook data, event extras,
/// injected and boxed values). Registered as the class "String".
class StringObject : public Object
{
public:
    explicit StringObject(std::string text = {}) : _text(std::move(text)) {}
    const Class* getClass() const noexcept override;
    std::string toString() const override { return _text; }
    const std::string& text() const noexcept { return _text; }

private:
    std::string _text;
};

inline Ref<Object> box(std::string text)
{
    return Ref<Object>(new StringObject(std::move(text)));
}

/// The text of a value: Null gives "", other objects their toString().
std::string textOf(const Object* value);
inline std::string textOf(const Ref<Object>& value)
{
    return textOf(value.get());
}

} // namespace vt
