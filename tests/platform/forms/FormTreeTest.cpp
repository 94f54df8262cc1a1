// The form descriptions built into the program as trees parsed at build time: each equals what
// the parser makes of its file at run time, and applying one names the line of a fault.
#include "platform/forms/Exception.h"
#include "platform/forms/Form.h"
#include "platform/forms/FormDescription.h"
#include "platform/forms/FormParser.h"
#include "platform/forms/FormReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint64_t Bits(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

void ExpectSameValue(const TPropertyValue& built, const TPropertyValue& parsed) {
    EXPECT_EQ(built.Kind, parsed.Kind);
    EXPECT_EQ(built.Integer, parsed.Integer);
    // Bit for bit: the sign of a zero and the last digit of a fraction count.
    EXPECT_EQ(Bits(built.Float), Bits(parsed.Float)) << built.Float << " against " << parsed.Float;
    EXPECT_EQ(built.Text, parsed.Text);
    EXPECT_EQ(built.Items, parsed.Items);
    ASSERT_EQ(built.List.size(), parsed.List.size());
    for (std::size_t i = 0; i < built.List.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        ExpectSameValue(built.List[i], parsed.List[i]);
    }
}

void ExpectSameObject(const TFormObject& built, const TFormObject& parsed) {
    SCOPED_TRACE("object " + parsed.Name + ": " + parsed.ClassName);
    EXPECT_EQ(built.Name, parsed.Name);
    EXPECT_EQ(built.ClassName, parsed.ClassName);
    EXPECT_EQ(built.Line, parsed.Line);
    ASSERT_EQ(built.Properties.size(), parsed.Properties.size());
    for (std::size_t i = 0; i < built.Properties.size(); ++i) {
        SCOPED_TRACE("property " + parsed.Properties[i].Name);
        EXPECT_EQ(built.Properties[i].Name, parsed.Properties[i].Name);
        EXPECT_EQ(built.Properties[i].Line, parsed.Properties[i].Line);
        ExpectSameValue(built.Properties[i].Value, parsed.Properties[i].Value);
    }
    ASSERT_EQ(built.Children.size(), parsed.Children.size());
    for (std::size_t i = 0; i < built.Children.size(); ++i)
        ExpectSameObject(built.Children[i], parsed.Children[i]);
}

int CountObjects(const TFormObject& object) {
    int count = 1;
    for (const TFormObject& child : object.Children)
        count += CountObjects(child);
    return count;
}

TEST(FormTreeTest, BuiltInTreeIsWhatTheParserMakesOfTheFile) {
    struct Case {
        const char* className;
        std::string file;
        int objects; // so that a tree cut short cannot pass against an equally short parse
    };
    const std::vector<Case> cases = {
        {"TForm1", LINTUVO_SOURCE_DIR "/ui/Form1.dfm", 10},
        {"TValueKinds", LINTUVO_SOURCE_DIR "/tests/platform/forms/descriptions/ValueKinds.dfm", 6},
        {"TFaultyForm", LINTUVO_SOURCE_DIR "/tests/platform/forms/descriptions/ApplyFault.dfm", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TFormObject parsed = ParseForm(ReadFile(c.file));
        TFormObject built = FormDescription(c.className);
        EXPECT_EQ(CountObjects(parsed), c.objects);
        ExpectSameObject(built, parsed);
    }
}

TEST(FormTreeTest, BuiltInTreeKeepsEveryValueKind) {
    using K = TPropertyValue::TKind;
    TFormObject built = FormDescription("TValueKinds");
    std::vector<K> kinds;
    for (const TFormProperty& p : built.Properties)
        kinds.push_back(p.Value.Kind);
    for (K kind : {K::Integer, K::Float, K::String, K::Identifier, K::Set, K::Binary, K::List}) {
        SCOPED_TRACE(static_cast<int>(kind));
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end());
    }
}

TEST(FormTreeTest, UnknownClassHasNoDescription) {
    EXPECT_THROW(FormDescription("TNoSuchForm"), Exception);
}

class TFaultyForm : public TForm {
public:
    TFaultyForm() : TForm(nullptr) {}
    const char* ClassName() const override { return "TFaultyForm"; }
    void Read() { ReadDescription(); }
};

TEST(FormTreeTest, FaultInBuiltInTreeNamesItsLine) {
    std::string fromText;
    TFaultyForm* reference = new TFaultyForm;
    try {
        ReadForm(*reference, ReadFile(LINTUVO_SOURCE_DIR
                                      "/tests/platform/forms/descriptions/ApplyFault.dfm"));
        ADD_FAILURE() << "the text applied without a fault";
    } catch (const EReadError& e) {
        fromText = e.Message();
    }
    reference->Free();

    TFaultyForm* form = new TFaultyForm;
    try {
        form->Read();
        ADD_FAILURE() << "the built-in tree applied without a fault";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Line(), 5) << e.Message();
        EXPECT_NE(e.Message().find("unknown property Colour of TPanel"), std::string::npos)
            << e.Message();
        EXPECT_EQ(e.Message(), fromText);
    }
    form->Free();
}

} // namespace
