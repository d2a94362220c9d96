// Content nested deeper than a recursive walk could take: groups inside
// groups, and long inheritance chains. Each case runs in a child process, on
// a small stack where that shows the fault at a modest depth.
#include "content/ContentDb.h"
#include "content/EntityTemplate.h"
#include "content/Register.h"
#include "content/VaskFile.h"
#include "content/VaskGroup.h"
#include "support/SmallStack.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace vt;

namespace {

// The body runs in a forked or re-run child, so a stack overflow there fails this one expectation
// and not the whole test program. `_Exit` ends the child without running static destructors. A
// comma in the body must stand inside parentheses, since braces don't hide it from the
// preprocessor.
#define EXPECT_IN_CHILD(body)                                                                      \
    EXPECT_EXIT({ std::_Exit((body) ? 0 : 1); }, ::testing::ExitedWithCode(0), "")

// Depth 3 gives `[g] { v = 0; [g] { v = 1; [g] { v = 2; }}}`, so the innermost group holds depth -
// 1.
std::string nestedGroups(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "[g] { v = " + std::to_string(i) + "; ";
    text += std::string(size_t(depth), '}');
    return text;
}

TEST(DeepContent, GroupsNestAndAreReleasedWithoutRecursion)
{
    registerContentTypes();
    EXPECT_IN_CHILD([] {
        const int depth = 1000000;
        Ref<VaskFile> file = VaskFile::Load(nestedGroups(depth));
        if (!file || file->m_Groups.size() != 1)
            return false;
        const VaskGroup* g = file->m_Groups[0].get();
        for (int i = 1; i < depth; ++i) {
            if (g->CountChildren() != 1)
                return false;
            g = g->children()[0].get();
        }
        // `g` is a raw pointer into the tree, so its value must be read before `file` is dropped.
        bool ok = g->getFieldString("v") == std::to_string(depth - 1);
        file = nullptr; // the whole tree goes here
        return ok;
    }());
}

TEST(DeepContent, AGroupHeldElsewhereOutlivesItsTree)
{
    registerContentTypes();
    Ref<VaskFile> file = VaskFile::Load(nestedGroups(3));
    // This Ref is the group's only holder once the file is gone; its child, with v = 2, must stay
    // with it.
    Ref<VaskGroup> middle = file->m_Groups[0]->children()[0];
    file = nullptr;
    ASSERT_EQ(middle->CountChildren(), 1);
    EXPECT_EQ(middle->children()[0]->getFieldString("v"), "2");
}

TEST(DeepContent, LongInheritanceChainsBuild)
{
    registerContentTypes();
    EXPECT_IN_CHILD([] {
        bool ok = false;
        kxtest::runWithSmallStack([&] {
            Ref<ContentDb> db = ContentDb::Create();
            const int depth = 3000;
            db->registerGameObjectTemplate(EntityTemplate::Create("t0", "", ""));
            for (int i = 1; i < depth; ++i)
                db->registerGameObjectTemplate(EntityTemplate::Create("t" + std::to_string(i), "",
                                                                      "t" + std::to_string(i - 1)));
            db->buildTemplates();
            // t2999 is the last link, reached from t0 through 2999 parents.
            ok = db->getObjectTemplate("t2999") != nullptr;
        });
        return ok;
    }());
}

} // namespace
