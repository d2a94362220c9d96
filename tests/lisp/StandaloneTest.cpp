// The interpreter stands on the platform core alone: a program built on it
// (this suite is one) loads no SDL and no media library.

#include "lisp/Krell.h"
#include "lisp/Register.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> loadedLibraries()
{
    std::vector<std::string> libs;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        auto slash = line.find('/');
        if (slash != std::string::npos && line.find(".so", slash) != std::string::npos)
            libs.push_back(line.substr(slash));
    }
    return libs;
}

TEST(Standalone, InterpreterLoadsNoMediaLibrary)
{
    vt::registerLispTypes();
    vt::Ref<vt::Krell> lisp(new vt::Krell());
    lisp->initializeEnvironment();
    vt::Ref<vt::Krell_Atom> sum = lisp->evaluateIn(lisp->parseExpression("(+ 1 2)"), nullptr);
    EXPECT_EQ(vt::Krell::expressionToString(sum.get()), "3");

    std::vector<std::string> libs = loadedLibraries();
    ASSERT_FALSE(libs.empty()) << "no shared library seen in /proc/self/maps";
    for (const std::string& lib : libs)
        for (const char* media : {"libSDL2", "libpng", "libfreetype", "libvorbis", "libogg"})
            EXPECT_EQ(lib.find(media), std::string::npos) << lib;
}

} // namespace
