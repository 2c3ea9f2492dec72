// Taking a project file's path apart: the entity name, the save question's caption, and the
// name a project is written under.
#include <gtest/gtest.h>

#include <string>

#include "shell/Cpath.h"
#include "ui/Cp1251.h"

namespace {

TEST(FilePath, WithoutExtension) {
    struct Case {
        std::string path;
        std::string bare;     // without directory and extension (the entity name)
        std::string withDir;  // without extension only (the save question's caption)
    } cases[] = {
        {"Без имени.tvr"_cp, "Без имени"_cp, "Без имени"_cp},
        {"/home/u/proj.tvr", "proj", "/home/u/proj"},
        {"C:\\work\\a.b\\proj.tvr", "proj", "C:\\work\\a.b\\proj"},
        {"/a.b/proj", "proj", "/a.b/proj"},  // a dot in the directory is no extension
        {"proj.x.tvr", "proj.x", "proj.x"},
        {"proj", "proj", "proj"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(filepath::WithoutExtension(c.path, false), c.bare) << c.path;
        EXPECT_EQ(filepath::WithoutExtension(c.path, true), c.withDir) << c.path;
    }
}

TEST(FilePath, TheTvrRuleKeepsTvrInAnyLetterCase) {
    const std::pair<std::string, std::string> cases[] = {
        {"/p/PB.TVR", "/p/PB.TVR"},  // the file opened is the file saved
        {"/p/pb.Tvr", "/p/pb.Tvr"},
        {"/p/pb.tvr", "/p/pb.tvr"},
        {"/p/pa.txt", "/p/pa.tvr"},
        {"/p/pa", "/p/pa.tvr"},
        {"/p.d/pa", "/p.d/pa.tvr"},
        {"/p/pa.tvrx", "/p/pa.tvr"},
        {"/p/pa.tv", "/p/pa.tvr"},
        {"/p/.TVR", "/p/.TVR"},
    };
    for (const auto& [chosen, written] : cases) EXPECT_EQ(filepath::WithTvrExtension(chosen), written) << chosen;
}

}  // namespace
