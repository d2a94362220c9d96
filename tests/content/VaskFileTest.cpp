/*
 * Checks the Vask reader by turning each parsed tree into one compact line and comparing it with
 * the line expected, so that a syntax rule takes one row of a table. Path queries, typed reads,
 * metadata lookups and edits then run against a fixture that parses its document anew for each
 * test; this matters because queries cache their answers and some tests write to the tree. Loading
 * is tried from strings, paths, streams and a ZIP entry. The last larger tests cover what short
 * inputs can't show: read-block boundaries, line and column positions, and groups that outlive
 * their file while two threads edit them.
 */
#include "content/VaskFile.h"

#include "content/Register.h"
#include "platform/Exception.h"

#include "support/TempDir.h"
#include "support/Zip.h"

#include <gtest/gtest.h>

#include <thread>

using namespace vt;

namespace {

// A list is printed in brackets with "|" between its elements, so a list of one element shows as
// [2] and can't be mistaken for the plain value 2.
std::string dumpValue(const Ref<Object>& value)
{
    if (auto* list = dynamic_cast<VaskList*>(value.get())) {
        std::string out = "[";
        for (size_t i = 0; i < list->size(); ++i)
            out += (i ? "|" : "") + textOf(list->items[i]);
        return out + "]";
    }
    return textOf(value);
}

// A group as '[id]*(meta){field=value;array*=[a|b];[child]{...}}': fields in
// name order, children in file order, "*" after the brackets for an array group.
std::string dumpGroup(const VaskGroup& g)
{
    std::string out = "[" + g.Identifier + "]" + (g.isArrayGroup() ? "*" : "");
    // The parentheses appear only when there is metadata, so an expected "[g]{}" also states that
    // the group has none.
    if (!g.m_Meta.empty()) {
        out += "(";
        bool first = true;
        for (const auto& [k, v] : g.m_Meta) {
            out += (first ? "" : ",") + k + "=" + v;
            first = false;
        }
        out += ")";
    }
    out += "{";
    // The offset -1 asks for the whole value, so an array field arrives in dumpValue as a VaskList
    // and not as one of its elements.
    for (const auto& [name, field] : g.m_Fields)
        out += name + (field->isArray ? "*=" : "=") + dumpValue(field->getValue(-1)) + ";";
    // Children come after all fields, wherever they stood in the source: "[a] x = 1; [b] { y = 2;
    // } z = 3; }" prints as [a]{x=1;z=3;[b]{y=2;}}.
    for (const Ref<VaskGroup>& child : g.children())
        out += dumpGroup(*child);
    return out + "}";
}

// Calls loadFromString on a file made here because VaskFile::Load returns null for text that
// yields no group. Here such text gives "", which is what the rows with groups that are never
// closed expect.
std::string dumpText(const std::string& text)
{
    Ref<VaskFile> file(new VaskFile());
    file->loadFromString(text);
    std::string out;
    for (const Ref<VaskGroup>& g : file->getGroups())
        out += (out.empty() ? "" : " ") + dumpGroup(*g);
    return out;
}

} // namespace

TEST(VaskFile, ByteRules)
{
    struct Case
    {
        const char* what;
        std::string text;
        // The expected result in dumpGroup's notation, with one space between top-level groups.
        const char* tree;
    };
    // Some rows need tracing. In v = "a;b"; the first ; ends v as a, and the rest up to the next ;
    // becomes a field named b with no value; b sorts first. In p = a//b; c the first slash is
    // stored before the second one reveals a comment, and the comment swallows the ; on its line,
    // so p is a/ and ends at the ; on the next line. In v = {x}; the } closes the group before v
    // has met its ;, so v is lost.
    const Case cases[] = {
        {"a plain group", "[player] { health = 3; }", "[player]{health=3;}"},
        {"quotes keep inner spaces", "[g] { name = \"  hello   world \"; }",
         "[g]{name=hello   world;}"},
        {"the brace after an identifier is optional", "[a] x = 1; [b] { y = 2; } z = 3; }",
         "[a]{x=1;z=3;[b]{y=2;}}"},
        {"child fields", "[g] { sprite:name = hero; sprite:frame = 2; }",
         "[g]{[sprite]{frame=2;name=hero;}}"},
        {"child fields reach an existing child", "[g] { [s] { a = 1; } s:b = 2; }",
         "[g]{[s]{a=1;b=2;}}"},
        {"array fields", "[g] { tags* = a; tags *= b; x = 1; x = 2; }", "[g]{tags*=[a|b];x=2;}"},
        {"an array element after a plain value", "[g] { x = 1; x* = 2; }", "[g]{x*=[2];}"},
        {"a star in a string goes to the value, also in a name", "[g] { \"a*\" = \"*\"; }",
         "[g]{a=* *;}"},
        {"raw block", "[g] { script = [[ (print \"a;b\") ]]; }", "[g]{script=(print \"a;b\");}"},
        {"raw block keeps newlines and control bytes", "[g] { s = [[a\n\tb]]; }", "[g]{s=a\n\tb;}"},
        {"text after a raw block is kept, before it lost", "[g] { v = xyz [[abc]] d\"e f\"; }",
         "[g]{v=abc de f;}"},
        {"raw block ends at the first ]]", "[g] { v = [[a]]]; }", "[g]{v=a];}"},
        {"line comment in a value", "[g] { p = a//b; c\n; }", "[g]{p=a/;}"},
        {"no comment in a string", "[g] { p = \"a//b\"; }", "[g]{p=a//b;}"},
        {"block comment keeps its slashes in a value", "[g] { a = b /* note */ c; }",
         "[g]{a=b // c;}"},
        {"block comment before a name", "[g] { /* note */ a = 1; }", "[g]{a=1;}"},
        {"a slash in a name is dropped", "[g] { a/b = 1; }", "[g]{ab=1;}"},
        {"= is never stored", "[g] { v = \"a=b\"; }", "[g]{v=ab;}"},
        {"; ends a field also in a string", "[g] { v = \"a;b\"; }", "[g]{b=;v=a;}"},
        {"escaped quote", "[g] { say = \"he said \\\"hi\\\"\"; }", "[g]{say=he said \\\"hi\\\";}"},
        {"tabs and carriage returns are dropped", "[g] {\r\n\tv = \"a\tb\";\r\n}", "[g]{v=ab;}"},
        {"bytes from 128 are text", "[g] { v = caf\xe9; }", "[g]{v=caf\xe9;}"},
        {"braces in a string are text", "[g] { v = \"{x}\"; }", "[g]{v={x};}"},
        {"an open brace in a value is text", "[g] { v = a{b; }", "[g]{v=a{b;}"},
        {"a close brace in a value ends the group", "[g] { v = {x}; }", "[g]{}"},
        {"a field without ; is lost", "[g] { a = 1 }", "[g]{}"},
        {"an empty field", "[g] { ; }", "[g]{=;}"},
        {"a group not closed is given up", "[g] { x = 1; ", ""},
        {"also with a newline at the end", "[a] { x = 1; }\n[g] { x = 1; \n", "[a]{x=1;}"},
        {"a child not closed gives up its parent", "[g] { [c] { x = 1; }", ""},
        {"stray text and comments between groups",
         "junk [a]{x=1;} more // [c]{ }\n/* [d]{} */[b]{}", "[a]{x=1;} [b]{}"},
        {"identifier taken verbatim", "[ spaced name ] { }", "[ spaced name ]{}"},
        {"anonymous group", "[] { }", "[*]{}"},
        {"anonymous array group", "[*] { }", "[*]*{}"},
        {"array group", "[list*] { v = 1; }", "[list]*{v=1;}"},
        {"meta identifier", "[t:component, n:health] { }", "[health](n=health,t=component){}"},
        {"meta keys in lower case, values as written", "[T:Template,N:Player]{}",
         "[Player](n=Player,t=Template){}"},
        {"meta spaces go, ; separates", "[t : a b; n : x]{}", "[x](n=x,t=ab){}"},
        {"later meta key wins", "[n:a, n:b]{}", "[b](n=b){}"},
        {"meta without n reads the next identifier", "[t:x] { [real] a = 1; }",
         "[real](t=x){a=1;}"},
        {"a second [ after the identifier is a child", "[g] [c] { } }", "[g]{[c]{}}"},
    };
    // EXPECT instead of ASSERT lets the remaining rows run after a mismatch, and the row's
    // description is printed with its source.
    for (const Case& c : cases)
        EXPECT_EQ(dumpText(c.text), c.tree) << c.what << ": " << c.text;
}

TEST(VaskFile, FieldCountsEveryAddition)
{
    Ref<VaskFile> file = VaskFile::Load("[g] { x = 1; x = 2; t* = a; t* = b; }");
    ASSERT_TRUE(file);
    Ref<VaskGroup> g = file->getGroup("g", -1);
    // Four assignments leave two field names, x and t, yet the count is 3. CountFields is
    // therefore neither the number of names nor the number of assignments, and must not be used as
    // either.
    EXPECT_EQ(g->CountFields(), 3);
    EXPECT_EQ(g->FieldIsArray("t"), 1);
    EXPECT_EQ(g->FieldIsArray("x"), 0);
    EXPECT_EQ(g->FieldIsArray("none"), 0);
    // The false passed here does not prevent an array field: the trailing * decides. In parsed
    // text the star is a marker, and t* is stored as t; a name given to AddField keeps it.
    g->AddField("list*", "v", false);
    EXPECT_EQ(g->FieldIsArray("list*"), 1) << "a name ending in * is an array field, * kept";
}

// The document holds array groups, plain groups, an anonymous child and nodes with metadata. B, a
// and b are there for the order of field names, and the field no holds the word yes, which
// QueryBool does not take for true.
class VaskQueryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _file = VaskFile::Load(R"(
            [list*] { v = 1; }
            [list*] { v = 2; }
            [g] {
                x = 12abc; f = 0.5; yes = TRUE; one = 1; no = yes;
                tags* = a; tags* = b;
                [c] { [*] { a = 1; } [*] { a = 2; } d = 4; }
                [p*] { n = first; }
                [p*] { n = second; }
                [] { anon = 1; }
                B = 1; a = 2; b = 3;
            }
            [t:template, n:bat] { }
            [t:entity, n:door] { }
            [t:template, n:slime] { }
        )");
        // A fatal failure in SetUp keeps the test body from running, so the tests can use _file
        // without checking it.
        ASSERT_TRUE(_file);
    }
    Ref<VaskFile> _file;
};

TEST_F(VaskQueryTest, Paths)
{
    EXPECT_FALSE(_file->query("g")) << "one element answers Null, not the group";
    EXPECT_FALSE(_file->query(""));
    EXPECT_EQ(_file->queryString("g.x"), "12abc");
    // Offsets count from 0 in file order, so list[1] is the second [list*] group, whose v is 2.
    EXPECT_EQ(_file->queryString("list[1].v"), "2");
    EXPECT_EQ(_file->queryString("list[0].v"), "1");
    EXPECT_EQ(_file->queryString("list.v"), "") << "array groups need an offset";
    EXPECT_EQ(_file->queryString("g.tags[1]"), "b");
    EXPECT_FALSE(_file->query("g.tags[2]"));
    // Without an offset an array field answers with its whole list. queryString does not join the
    // elements and gives "" for it.
    EXPECT_TRUE(dynamic_cast<VaskList*>(_file->query("g.tags").get()));
    EXPECT_EQ(_file->queryString("g.tags"), "");
    EXPECT_TRUE(dynamic_cast<VaskGroup*>(_file->query("g.c").get()));
    EXPECT_EQ(_file->queryString("g.c.d"), "4");
    // The two [*] children of c form an array group, so as a step in the middle of a path they
    // need an offset, just as list.v does. As the last element of a path, g.c.* does find one. In
    // g.*.anon the star needs no offset, because [] is anonymous but no array group.
    EXPECT_EQ(_file->queryString("g.c.*.a"), "");
    auto anon = cast<VaskGroup>(_file->query("g.c.*"));
    ASSERT_TRUE(anon) << "* takes the last anonymous child";
    EXPECT_EQ(anon->getFieldString("a"), "2");
    EXPECT_EQ(_file->queryString("g.*.anon"), "1");
    EXPECT_EQ(_file->queryString("g.p[1].n"), "second");
    EXPECT_FALSE(_file->query("g.p.n"));
    // A missing step anywhere along the path gives Null and no exception.
    EXPECT_FALSE(_file->query("missing.x"));
    EXPECT_FALSE(_file->query("g.missing.x"));
}

TEST_F(VaskQueryTest, TypedQueries)
{
    // The number is taken from the leading digits and the rest ignored: 12abc reads as 12.
    EXPECT_EQ(_file->QueryInt("g.x"), 12);
    EXPECT_EQ(_file->QueryInt("g.missing"), 0);
    EXPECT_FLOAT_EQ(_file->QueryFloat("g.f"), 0.5f);
    EXPECT_TRUE(_file->QueryBool("g.yes"));
    EXPECT_TRUE(_file->QueryBool("g.one"));
    EXPECT_FALSE(_file->QueryBool("g.no"));
    // A missing field reads as false, and as 0 in QueryInt, so a caller can't tell an absent value
    // from a false or zero one by these methods.
    EXPECT_FALSE(_file->QueryBool("g.missing"));
}

TEST_F(VaskQueryTest, GroupLookups)
{
    EXPECT_EQ(_file->getGroup("list", 1)->getFieldString("v"), "2");
    // For an array group at file level -1 finds nothing, whereas GetChild("p", -1) below takes the
    // last one. The two lookups don't share the meaning of -1.
    EXPECT_FALSE(_file->getGroup("list", -1));
    EXPECT_FALSE(_file->getGroup("list", 2));
    Ref<VaskGroup> g = _file->getGroup("g", -1);
    // The order is by byte value, so the capital B comes before a.
    EXPECT_EQ(g->getFieldNames(),
              (std::vector<std::string>{"B", "a", "b", "f", "no", "one", "tags", "x", "yes"}));
    EXPECT_EQ(g->GetChild("p", 0)->getFieldString("n"), "first");
    EXPECT_EQ(g->GetChild("p", -1)->getFieldString("n"), "second");
    // -2 is what GetOffset returns for a path element without brackets. An array child asked for
    // in this way is not found, which is why the query g.p.n fails.
    EXPECT_FALSE(g->GetChild("p", -2));
    EXPECT_EQ(g->GetChild("c", 7), g->GetChild("c", -2)) << "no array group: the offset is ignored";
    EXPECT_EQ(g->GetChildren("p").size(), 2u);
    // These are c, the two p groups and the anonymous group; the children of c are not counted.
    EXPECT_EQ(g->GetChildren().size(), 4u);
    EXPECT_EQ(g->CountChildren(), 4);
    EXPECT_EQ(g->getFieldString("tags", 0), "a");
    EXPECT_EQ(g->getFieldString("x", 5), "12abc") << "a plain field ignores the offset";
    // The default is returned because the field is missing. getFieldString takes it as text,
    // getField as an object, hence the box in the next check.
    EXPECT_EQ(g->getFieldString("none", -2, "dflt"), "dflt");
    EXPECT_EQ(textOf(g->getField("none", -2, box("d"))), "d");
}

TEST_F(VaskQueryTest, NodesByMeta)
{
    // The pattern is written like a meta identifier, and without its brackets it matches nothing.
    // Results keep file order: bat and slime, with the door between them left out.
    auto templates = _file->getNodes("[t:template]");
    ASSERT_EQ(templates.size(), 2u);
    EXPECT_EQ(templates[0]->getIdentifier(), "bat");
    EXPECT_EQ(templates[1]->getIdentifier(), "slime");
    EXPECT_TRUE(_file->getNodes("t:template").empty());
    EXPECT_TRUE(_file->getNodes("[t:Template]").empty()) << "values compare exactly";
    // Keys lose their case and spaces as they do in a parsed identifier, so " T " finds t. Values
    // keep their case, as the check above shows.
    auto doors = _file->getNodes("[ T : entity , n:door ]");
    ASSERT_EQ(doors.size(), 1u);
    EXPECT_EQ(doors[0]->GetMeta("N"), "door");
    EXPECT_TRUE(_file->getNodes("[t:none]").empty());
}

TEST_F(VaskQueryTest, QueriesAreCachedUntilReset)
{
    EXPECT_EQ(_file->queryString("g.x"), "12abc");
    EXPECT_FALSE(_file->query("g.new"));
    // Both the hit on g.x and the miss on g.new are cached by now. The tree changes here, but
    // queries go on giving the old answers, so code that reads a path after writing it has to call
    // resetCache in between.
    _file->setValue("g.x", "7");
    _file->setValue("g.new", "8");
    EXPECT_EQ(_file->queryString("g.x"), "12abc");
    EXPECT_FALSE(_file->query("g.new"));
    _file->resetCache();
    EXPECT_EQ(_file->queryString("g.x"), "7");
    EXPECT_EQ(_file->queryString("g.new"), "8");
}

TEST_F(VaskQueryTest, SetValue)
{
    // No group named fresh exists, so setValue makes one and appends it after the groups from the
    // text.
    _file->setValue("fresh.k", "v");
    EXPECT_EQ(_file->getGroups().back()->getIdentifier(), "fresh");
    EXPECT_EQ(_file->queryString("fresh.k"), "") << "setValue's own query cached the miss";
    _file->resetCache();
    EXPECT_EQ(_file->queryString("fresh.k"), "v");
    try {
        // g.c is a group and not a field. setValue refuses it instead of replacing the whole
        // subtree, and FAIL is reached only if nothing was thrown.
        _file->setValue("g.c", "v");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Cannot set value for entire group 'g.c'");
    }
    // The path is split at its last dot: a.b.c is field c in group a.b. Without a dot the group
    // part is empty.
    EXPECT_EQ(VaskFile::_getGroupName("a.b.c"), "a.b");
    EXPECT_EQ(VaskFile::_getGroupName("a"), "");
    EXPECT_EQ(VaskFile::_getFieldName("a.b.c"), "c");
}

TEST(VaskFile_Util, PathElements)
{
    EXPECT_EQ(VaskFile_Util::GetName("list[3]"), "list");
    EXPECT_EQ(VaskFile_Util::GetName("list"), "list");
    EXPECT_EQ(VaskFile_Util::GetOffset("list[3]"), 3);
    // -2 stands for "no offset". A negative number in brackets also gives -2, so a path can't ask
    // for the last element with [-1]. Text that is no number gives 0, so list[x] means the first
    // element.
    EXPECT_EQ(VaskFile_Util::GetOffset("list"), -2);
    EXPECT_EQ(VaskFile_Util::GetOffset("list[-1]"), -2);
    EXPECT_EQ(VaskFile_Util::GetOffset("list[x]"), 0);
    EXPECT_TRUE(VaskFile_Util::HasOffset("a[1]"));
    EXPECT_FALSE(VaskFile_Util::HasOffset("a"));
    // The first element is left out, so a path of one element leaves nothing to ask for.
    EXPECT_EQ(VaskFile_Util::AssembleQuery({"a", "b", "c"}), "b.c");
    EXPECT_EQ(VaskFile_Util::AssembleQuery({"a"}), "");
}

TEST(VaskFile, LoadSources)
{
    registerContentTypes();
    try {
        // A null source throws, while a string that yields no groups makes Load return null
        // further down. Callers have to allow for both.
        VaskFile::Load(Ref<Object>());
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Unable to load VaskFile");
    }
    try {
        Ref<VaskFile>(new VaskFile())->loadFromStream(nullptr);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Attempted to read from null stream");
    }
    // A string may be a path or the Vask source itself. A path that can't be opened is parsed as
    // source, so a mistyped file name ends in null and not in an exception.
    EXPECT_FALSE(VaskFile::Load("no/such/file.vask")) << "read as text holding no group";
    EXPECT_TRUE(VaskFile::Load(box("[a]{}")));
    // An object that is neither text nor a stream gives a file without groups, not null and not an
    // exception.
    Ref<VaskFile> other = VaskFile::Load(Ref<Object>(new VaskList()));
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->getGroups().empty());

    kxtest::TempDir dir;
    kxtest::writeTextFile(dir / "empty.vask", "// nothing here\n");
    Ref<VaskFile> empty = VaskFile::Load(dir / "empty.vask");
    ASSERT_TRUE(empty) << "an opened file is returned also without groups";
    EXPECT_TRUE(empty->getGroups().empty());

    Ref<MemoryStream> stream(new MemoryStream(std::string("[s] { v = 1; }")));
    Ref<VaskFile> fromStream = VaskFile::Load(stream);
    ASSERT_TRUE(fromStream);
    EXPECT_EQ(fromStream->queryString("s.v"), "1");

    // The entry is stored as Dir/B.vask and opened as dir/b.vask, so names inside the archive are
    // matched without regard to case.
    kxtest::writeZip(dir / "docs.zip", {{"Dir/B.vask", "[z] { v = zipped; }"}});
    Ref<VaskFile> zipped = VaskFile::Load("zip::" + dir.path() + "/docs.zip://dir/b.vask");
    ASSERT_TRUE(zipped);
    EXPECT_EQ(zipped->queryString("z.v"), "zipped");
}

TEST(VaskFile, LargeDocumentsCrossReadBlocks)
{
    // Groups that straddle the reader's block boundary, with a step back
    // ("[" of a child, "*/") right at it.
    std::string text;
    int n = 0;
    // A line takes 39 bytes with a one-digit number and two more for each further digit, since the
    // number stands in it twice. That makes about 4,500 groups, and the changing length shifts
    // where a block boundary falls within a line.
    while (text.size() < 200000) {
        text += "[g" + std::to_string(n) + "] { v = " + std::to_string(n) +
                "; [c] { w = x; } /* c */ }\n";
        ++n;
    }
    Ref<VaskFile> file(new VaskFile());
    file->loadFromString(text);
    ASSERT_EQ(int(file->getGroups().size()), n);
    // ASSERT stops at the first wrong group; one lost byte would otherwise be reported again for
    // thousands of groups after it.
    for (int i = 0; i < n; ++i) {
        const VaskGroup& g = *file->getGroups()[size_t(i)];
        ASSERT_EQ(g.getFieldString("v"), std::to_string(i));
        ASSERT_EQ(g.CountChildren(), 1);
        // Positions are counted across the blocks too.
        ASSERT_EQ(g.getLine(), i + 1);
        ASSERT_EQ(g.getColumn(), 1);
        // The text in front of the child's bracket. Columns count from 1, so the bracket is one
        // past its length: for i = 0 the text has 14 characters and the child begins in column 15.
        const std::string before = "[g" + std::to_string(i) + "] { v = " + std::to_string(i) + "; ";
        ASSERT_EQ(g.children()[0]->getLine(), i + 1);
        ASSERT_EQ(g.children()[0]->getColumn(), int(before.size()) + 1);
    }
    // 0 means that no group was given up.
    EXPECT_EQ(file->getGivenUpLine(), 0);
}

TEST(VaskFile, GroupsKnowWhereTheyBegin)
{
    // Line and column of each "[", after comments, CR LF line ends, raw
    // blocks and strings holding "["; the group the input ends inside is
    // given up, and its line kept.
    Ref<VaskFile> file(new VaskFile());
    file->loadFromString("// [not a group]\r\n/* [nor this]\n */ [a] {\r\n"
                         "  s = \"[x]\"; r = [[ [y]\n ]];\n\t[b] { [c] { } }\n}\n"
                         "\n   [t:template, n:d] {\n  [e] { }\n");
    ASSERT_EQ(file->getGroups().size(), 1u);
    const VaskGroup& a = *file->getGroups()[0];
    EXPECT_EQ(std::make_pair(a.getLine(), a.getColumn()), std::make_pair(3, 5));
    const VaskGroup& b = *a.children()[0];
    EXPECT_EQ(b.getIdentifier(), "b");
    EXPECT_EQ(std::make_pair(b.getLine(), b.getColumn()), std::make_pair(6, 2));
    const VaskGroup& c = *b.children()[0];
    EXPECT_EQ(std::make_pair(c.getLine(), c.getColumn()), std::make_pair(6, 8));
    EXPECT_EQ(file->getGivenUpLine(), 9);

    // Made in code, a group has no position.
    EXPECT_EQ(VaskGroup().getLine(), 0);
}

TEST(VaskFile, GroupsOutliveTheirFileAndTakeEditsFromAnyThread)
{
    // The tree's memory is the file's; groups and values kept after the file
    // is gone stay whole, and edits to two of them at once (the memory they
    // take is shared) lose nothing.
    Ref<VaskGroup> first, second;
    Ref<Object> kept;
    {
        // This is the sole handle to the file, so the file goes at the end of the scope, and
        // first, second and kept are what remains of its tree.
        Ref<VaskFile> file(new VaskFile());
        file->loadFromString("[a] { [b] { x = a long value that needs memory of its own; } "
                             "[c] { tags* = one; } }");
        first = file->getGroups()[0]->GetChild("b", -1);
        second = file->getGroups()[0]->GetChild("c", -1);
        kept = first->getField("x");
    }
    EXPECT_EQ(textOf(kept), "a long value that needs memory of its own");
    // Each thread edits its own group. The test makes no claim about two threads editing the same
    // one.
    std::thread other([&] {
        for (int i = 0; i < 2000; ++i)
            first->AddField("f" + std::to_string(i), "value number " + std::to_string(i), false);
    });
    for (int i = 0; i < 2000; ++i)
        second->AddField("tags", "tag number " + std::to_string(i), true);
    // The checks below read what the other thread wrote, so it has to be finished first.
    other.join();
    // The parsed field x and the 2000 added ones.
    EXPECT_EQ(first->CountFields(), 2001);
    EXPECT_EQ(first->getFieldString("f1999"), "value number 1999");
    auto tags = dynamic_cast<VaskList*>(second->getField("tags", -1).get());
    ASSERT_NE(tags, nullptr);
    ASSERT_EQ(tags->size(), 2001u);
    // The parsed element "one" holds index 0, so tag number i is at index i + 1.
    EXPECT_EQ(tags->textAt(2000), "tag number 1999");
    // Letting go of the group a value came from must not take the value with it.
    first = nullptr;
    EXPECT_EQ(textOf(kept), "a long value that needs memory of its own");
}

TEST(VaskFile, UnusedHelpers)
{
    MemoryStream lines(std::string("a\r\nb"));
    // CR LF becomes a single newline, the last line gets one although the input had none, and a
    // zero byte follows. The zero is added as a char because inside the literal it would end the
    // string early.
    EXPECT_EQ(VaskFile::readAll(lines), std::string("a\nb\n") + '\0');
    MemoryStream quoted(std::string("ab\\\"c\"rest"));
    // An escaped quote does not end the string, and its backslash is kept. The closing quote is
    // consumed but not returned, so the stream goes on at "rest".
    EXPECT_EQ(VaskFile::readString(quoted), "ab\\\"c");
    EXPECT_EQ(quoted.readAll(), "rest");
}
