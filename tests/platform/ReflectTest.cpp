/*
 * Registers a small family of classes and checks what can be done with them by name: finding
 * classes, reading metadata, creating objects, setting fields from text and invoking methods. Each
 * class declares its superclass through a macro, while registration adds the name, fields and
 * methods. The fixture registers the types before each test, so registering again must be
 * harmless. The tests share those class descriptions but make their own objects.
 */
#include "platform/reflect/Registry.h"

#include <gtest/gtest.h>

using namespace vt;

namespace {

// The fields cover an int, a string, a reference, a bool, a byte and a 64-bit integer, so each
// kind of conversion has one to work on.
class Animal : public Object
{
    VT_CLASS(Animal, Object)
public:
    virtual std::string speak() { return "..."; }
    int legs = 4;
    std::string name;
    Ref<Animal> friendOf;
    bool tame = false;
    uint8_t level = 0;
    int64_t big = 0;
};

class Dog : public Animal
{
    VT_CLASS(Dog, Animal)
public:
    std::string speak() override { return "woof"; }
    // The fraction counts in tenths, so a float argument cut to an int too early would change the
    // sum: 3 and 0.5 give 3 + 5 = 8.
    int add(int a, float b) { return a + int(b * 10); }
    std::string describe(const std::string& who, Ref<Animal> other) const
    {
        return who + ":" + (other ? other->name : "none");
    }
    float weight = 0.0f;
};

class Cat : public Animal
{
    VT_CLASS(Cat, Animal)
};

// The pure virtual method means no object can be made, yet the class can still be registered and
// looked up.
class Shape : public Object
{
    VT_CLASS(Shape, Object)
public:
    virtual double area() const = 0;
};

// Left out of registerTestTypes on purpose of the test: its objects must report the nearest
// registered class, Dog.
class Unregistered : public Dog
{
    VT_CLASS(Unregistered, Dog)
};

void registerTestTypes()
{
    // The metadata holds a quoted value with a space and comma inside, a bare value, and a word
    // with no value at all.
    registerClass<Animal>("Animal", "implements=\"update, render\" name=animal flag")
        .field("legs", &Animal::legs, "injectable=1")
        .field("name", &Animal::name)
        .field("friendOf", &Animal::friendOf)
        .field("tame", &Animal::tame)
        .field("level", &Animal::level)
        .field("big", &Animal::big)
        .method("speak", &Animal::speak);
    // Dog goes before Cat because the hierarchy test expects subclasses in that order.
    registerClass<Dog>("Dog")
        .field("weight", &Dog::weight)
        .method("add", &Dog::add)
        .method("describe", &Dog::describe);
    registerClass<Cat>("Cat");
    registerClass<Shape>("Shape");
}

class Reflect : public ::testing::Test
{
protected:
    void SetUp() override { registerTestTypes(); }
};

} // namespace

TEST_F(Reflect, ClassesByNameWithoutRegardToCase)
{
    EXPECT_EQ(Class::forName("dog"), Dog::staticClass());
    EXPECT_EQ(Class::forName("DOG"), Dog::staticClass());
    EXPECT_EQ(Class::forName("Wolf"), nullptr);
    EXPECT_EQ(Class::forName("Int")->getKind(), ValueKind::Int);
    EXPECT_EQ(Class::forName("String"), Class::primitive(ValueKind::String));
    EXPECT_EQ(Class::forName("Object"), Object::staticClass());
    EXPECT_EQ(Dog::staticClass()->getName(), "Dog");
}

TEST_F(Reflect, ClassOfAnObjectIsItsMostDerivedRegisteredClass)
{
    Ref<Animal> d(new Dog());
    EXPECT_EQ(d->getClass(), Dog::staticClass());
    Ref<Object> u(new Unregistered());
    // The object's own class has no registration, so the answer is its superclass.
    EXPECT_EQ(u->getClass(), Dog::staticClass());
    EXPECT_EQ(box("x")->getClass()->getName(), "String");
}

TEST_F(Reflect, Metadata)
{
    const Class* a = Animal::staticClass();
    EXPECT_EQ(a->getMetadata("implements"), "update, render");
    EXPECT_EQ(a->getMetadata("name"), "animal");
    // A word without a value gives an empty text, the same as an absent key does below.
    EXPECT_EQ(a->getMetadata("flag"), "");
    EXPECT_EQ(a->getMetadata("Name"), "") << "keys are compared with case";
    // An empty key returns the whole metadata text as it was registered.
    EXPECT_EQ(a->getMetadata(""), "implements=\"update, render\" name=animal flag");
    // With a repeated key the first value wins.
    EXPECT_EQ(metadataValue("a=1 a=2", "a"), "1");
    // A missing closing quote lets the value run to the end of the text.
    EXPECT_EQ(metadataValue("x=\"unterminated", "x"), "unterminated");
    EXPECT_EQ(a->findField("legs")->getMetadata("injectable"), "1");
}

TEST_F(Reflect, HierarchyAndSubclassOrder)
{
    const Class* a = Animal::staticClass();
    EXPECT_EQ(Dog::staticClass()->getSuperClass(), a);
    EXPECT_TRUE(Dog::staticClass()->extends(a));
    EXPECT_TRUE(Dog::staticClass()->extends(Object::staticClass()));
    // A class counts as extending itself, so this test also accepts an exact match.
    EXPECT_TRUE(a->extends(a));
    EXPECT_FALSE(a->extends(Dog::staticClass()));
    EXPECT_FALSE(a->extends(nullptr));
    // The size check is fatal, so the indexing below cannot run past the end.
    ASSERT_EQ(a->getSubclasses().size(), 2u);
    EXPECT_EQ(a->getSubclasses()[0], Dog::staticClass());
    EXPECT_EQ(a->getSubclasses()[1], Cat::staticClass());
    EXPECT_EQ(Object::staticClass()->getSuperClass(), nullptr);
}

TEST_F(Reflect, CreateByClass)
{
    Ref<Object> o = Class::forName("cat")->create();
    ASSERT_TRUE(o);
    EXPECT_EQ(o->getClass(), Cat::staticClass());
    // An abstract class says beforehand that it cannot be created, and create then gives null
    // instead of throwing.
    EXPECT_FALSE(Shape::staticClass()->canCreate());
    EXPECT_EQ(Shape::staticClass()->create(), nullptr);
}

TEST_F(Reflect, OwnFieldsAndLookupThroughSuperClasses)
{
    const Class* d = Dog::staticClass();
    // The list holds only the fields Dog declares itself; findField goes on to the superclasses,
    // which is how LEGS is found in Animal, whatever its case.
    ASSERT_EQ(d->getFields().size(), 1u);
    EXPECT_EQ(d->getFields()[0]->getName(), "weight");
    EXPECT_EQ(d->findField("LEGS")->getDeclaringClass(), Animal::staticClass());
    EXPECT_EQ(d->findField("nothing"), nullptr);
    EXPECT_EQ(d->findMethod("SPEAK")->getName(), "speak");
    EXPECT_EQ(d->findField("friendOf")->getType(), Animal::staticClass());
    // A bool has no type of its own here and is reported as a byte.
    EXPECT_EQ(d->findField("tame")->getType()->getName(), "Byte");
}

TEST_F(Reflect, FieldSetConvertsText)
{
    Ref<Dog> dog(new Dog());
    const Class* c = dog->getClass();
    // Text is read as far as it makes a number: "12abc" gives 12, and empty or unreadable text
    // gives 0. A dollar sign marks hexadecimal, so "$10" is 16. A byte keeps the low eight bits,
    // 300 - 256 = 44, and the last case needs more than 32 bits.
    const struct
    {
        const char* field;
        const char* text;
        const char* readBack;
    } cases[] = {
        {"legs", "12abc", "12"}, {"legs", "", "0"},
        {"legs", "$10", "16"},   {"weight", "0.5", "0.5"},
        {"weight", "x", "0"},    {"name", "Rex", "Rex"},
        {"tame", "1", "1"},      {"tame", "0", "0"},
        {"level", "300", "44"},  {"big", "-9000000000", "-9000000000"},
    };
    for (const auto& k : cases) {
        const Field* f = c->findField(k.field);
        f->set(dog.get(), box(k.text));
        EXPECT_EQ(f->getText(dog.get()), k.readBack) << k.field << " <- " << k.text;
    }
    // Null clears a string field to empty text.
    c->findField("name")->set(dog.get(), nullptr);
    EXPECT_EQ(dog->name, "");
    c->findField("legs")->setInt(dog.get(), 3);
    EXPECT_EQ(dog->legs, 3);
    c->findField("weight")->setFloat(dog.get(), 2.5);
    EXPECT_DOUBLE_EQ(c->findField("weight")->getFloat(dog.get()), 2.5);
}

TEST_F(Reflect, ObjectFieldsTakeNullOrTheirClass)
{
    Ref<Dog> dog(new Dog());
    const Field* f = dog->getClass()->findField("friendOf");
    Ref<Cat> cat(new Cat());
    f->set(dog.get(), cat);
    EXPECT_EQ(f->get(dog.get()), cat);
    f->set(dog.get(), nullptr);
    EXPECT_EQ(dog->friendOf, nullptr);
    // The field's type is checked at run time: a boxed string is not an Animal, so the set throws.
    EXPECT_THROW(f->set(dog.get(), box("not an animal")), Exception);
    // The owner is checked as well, since writing the field into an object of another class would
    // touch memory that is not the field.
    EXPECT_THROW(f->set(box("wrong owner").get(), cat), Exception);
}

TEST_F(Reflect, InvokeConvertsArgumentsAndResults)
{
    Ref<Animal> dog(new Dog());
    dog->name = "Rex";
    const Class* c = dog->getClass();
    // Runs the override of the object's class.
    EXPECT_EQ(textOf(Animal::staticClass()->findMethod("speak")->invoke(dog.get(), {})), "woof");
    // Both arguments arrive as text and are converted to the parameter types: 3 + int(0.5 * 10) =
    // 8, returned boxed.
    EXPECT_EQ(textOf(c->findMethod("add")->invoke(dog.get(), {box("3"), box("0.5")})), "8");
    // Both parameters become zero, so the sum is 0 + int(0 * 10).
    EXPECT_EQ(textOf(c->findMethod("add")->invoke(dog.get(), {})), "0") << "missing args are Null";
    EXPECT_EQ(textOf(c->findMethod("describe")->invoke(dog.get(), {box("me"), dog})), "me:Rex");
    const Method* m = c->findMethod("describe");
    ASSERT_EQ(m->getArgumentTypes().size(), 2u);
    // A Ref parameter is described by the class it refers to.
    EXPECT_EQ(m->getArgumentTypes()[1], Animal::staticClass());
    EXPECT_EQ(m->getResultType()->getName(), "String");
}

TEST_F(Reflect, RegisteringTwiceChangesNothing)
{
    // SetUp has already registered the types, so the call below is a repeat and must not add the
    // fields or subclasses again.
    size_t before = Animal::staticClass()->getFields().size();
    registerTestTypes();
    EXPECT_EQ(Animal::staticClass()->getFields().size(), before);
    EXPECT_EQ(Animal::staticClass()->getSubclasses().size(), 2u);
}
