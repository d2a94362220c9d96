/*
 * Gives the tree away while still root, as an ordinary user could not, then drops the privileges.
 */
#include "support/OrdinaryUser.h"

#include <filesystem>
#include <grp.h>
#include <unistd.h>

namespace kxtest {

namespace {

// nobody and nogroup on Debian.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

} // namespace

bool becomeOrdinaryUser(const std::string& ownTree)
{
    if (::geteuid() != 0)
        return true;
    namespace fs = std::filesystem;
    std::error_code error;
    bool owned = ::lchown(ownTree.c_str(), kNobody, kNogroup) == 0;
    for (fs::recursive_directory_iterator it(ownTree, error), end; !error && it != end;
         it.increment(error))
        owned = ::lchown(it->path().c_str(), kNobody, kNogroup) == 0 && owned;
    // The user ID goes last, since without root setgroups and setgid would be refused. A failed
    // chown ends the chain first.
    return owned && !error && ::setgroups(0, nullptr) == 0 && ::setgid(kNogroup) == 0 &&
           ::setuid(kNobody) == 0 && ::geteuid() == kNobody;
}

} // namespace kxtest
