// The build's code page 950 conversion over every code and every character of the basic plane,
// against Python's cp950 codec (the fixture made at build time).
#include "Cp950CodePage.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

TEST(Cp950CodePageTest, EveryCodeReadAndEveryCharacterWrittenAsThePythonCodec) {
    std::ifstream file(LINTUVO_CP950_FIXTURE, std::ios::binary);
    ASSERT_TRUE(file) << LINTUVO_CP950_FIXTURE;
    std::stringstream fixture;
    fixture << file.rdbuf();
    const auto differences = Cp950Differences(fixture.str());
    std::string some;
    for (std::size_t i = 0; i < differences.size() && i < 20; ++i)
        some += differences[i] + "\n";
    EXPECT_TRUE(differences.empty()) << differences.size() << " differences, first:\n" << some;
}

} // namespace
