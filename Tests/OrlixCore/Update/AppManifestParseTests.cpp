// Reading manifests: every refusal with its text, and what an accepted manifest holds.
#include "OrlixCore/Update/AppManifest.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace orlix {
namespace {

using Json = nlohmann::json;

// Exactly 64 lower-case hex digits. The spelling matters: DigestIsStoredLowerCased upper-cases
// this value and expects it back unchanged, and the refusal table derives its 63-digit, 65-digit
// and non-hex digests from it.
const std::string digest = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// The baseline that tests alter by one key, so that a refusal can be pinned on that key. It is
// returned by value, which lets with() and without() change their copy freely.
Json goodFields() {
    return Json{{"product", "ORLIX-LINUX"}, {"version", "1.4.2"}, {"file", "zavren-orlix_1.4.2_amd64.deb"},
                {"sha256", digest},         {"size", 123456},     {"notes", "Faster first page."}};
}

// Sets or replaces one key and returns the JSON text. The value is a Json, not a string, so rows
// can also send the wrong type, such as size as "1000". It must be valid UTF-8, because dump()
// throws on anything else.
std::string with(const char* key, const Json& value) {
    Json fields = goodFields();
    fields[key] = value;
    return fields.dump();
}

// Removes the key altogether, so the parser meets an absent member rather than a null one.
std::string without(const char* key) {
    Json fields = goodFields();
    fields.erase(key);
    return fields.dump();
}

// Turns the outcome of a parse into one string, so accepted and refused manifests can be compared
// alike. Only Invalid is caught; any other exception escapes and fails the test.
std::string refusal(const std::string& bytes) {
    try {
        AppManifest::parse(bytes);
    } catch (const AppManifest::Invalid& invalid) {
        // Checked on each refusal that passes through here: what() and description() must carry
        // the same text. EXPECT rather than ASSERT keeps the function going to its return.
        EXPECT_STREQ(invalid.what(), invalid.description().c_str());
        return invalid.description();
    }
    // Matches none of the expected texts, so a manifest that is wrongly accepted shows up as a
    // plain mismatch.
    return "(accepted)";
}

TEST(AppManifestParse, ReadsEveryFieldOfAGoodManifest) {
    const AppManifest m = AppManifest::parse(goodFields().dump());
    // The aggregate order is version, file, sha256, size, notes. The product is checked during
    // parsing but has no place in the result.
    EXPECT_EQ(m, (AppManifest{"1.4.2", "zavren-orlix_1.4.2_amd64.deb", digest, 123456, "Faster first page."}));
}

TEST(AppManifestParse, ByteOrderMarkIsDropped) {
    // The indented dump puts line feeds and blanks between the members, so this also covers a
    // manifest that is not compact.
    const std::string text = goodFields().dump(2);
    EXPECT_EQ(AppManifest::parse("\xEF\xBB\xBF" + text), AppManifest::parse(text));
    // An object without members gets past the JSON step and stops at the product rule, which reads
    // the absent product as empty. The refusal therefore names product '' and not the JSON text.
    const std::vector<uint8_t> bytes{0xEF, 0xBB, 0xBF, '{', '}'};
    EXPECT_EQ(refusal(std::string(bytes.begin(), bytes.end())), "manifest is for product '', not ORLIX-LINUX");
}

TEST(AppManifestParse, MissingNotesAndUnknownKeys) {
    Json fields = goodFields();
    fields.erase("notes");
    fields["channel"] = "beta";
    fields["extra"] = Json::array({1, 2});
    const AppManifest m = AppManifest::parse(fields.dump());
    EXPECT_EQ(m.notes, "");
    EXPECT_EQ(m.version, "1.4.2");
    // Notes are optional in type as well: a number is read as empty text instead of causing a
    // refusal.
    EXPECT_EQ(AppManifest::parse(with("notes", 7)).notes, "");
}

TEST(AppManifestParse, DigestIsStoredLowerCased) {
    std::string upper = digest;
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(AppManifest::parse(with("sha256", upper)).sha256, digest);
}

TEST(AppManifestParse, SizeLimitsAndFractions) {
    // 209715200 is 200 * 1024 * 1024, the largest size accepted; one byte more is refused in the
    // table below.
    EXPECT_EQ(AppManifest::parse(with("size", 209715200)).size, 209715200);
    EXPECT_EQ(AppManifest::parse(with("size", 1)).size, 1);
    // Fractions are cut, not rounded: 1000.9 gives 1000. By the same rule 0.5 becomes 0 and is
    // refused below.
    EXPECT_EQ(AppManifest::parse(with("size", 1000.9)).size, 1000);
}

TEST(AppManifestParse, MacManifestIsAnotherProduct) {
    EXPECT_EQ(refusal(with("product", "ORLIX-MACOS")), "manifest is for product 'ORLIX-MACOS', not ORLIX-LINUX");
}

struct Refusal {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    std::string bytes;
    // The complete message, compared exactly, including the offending value it quotes.
    std::string text;
};

class AppManifestRefusal : public testing::TestWithParam<Refusal> {};

// Parsing stops at the first breach, so a row with several faults shows which rule runs earlier:
// product 'X' with version 'bad' reports the product.
TEST_P(AppManifestRefusal, GivesTheTextOfTheFirstRuleBroken) { EXPECT_EQ(refusal(GetParam().bytes), GetParam().text); }

// Also the answer for valid JSON whose top level is not an object, such as [1,2] or a bare string.
const std::string notJson = "manifest is not JSON";
const std::string badFile = " is not a plain installer name";

// A missing or wrongly typed text is reported as '', and a size that is not a number as 0,
// booleans included. Sizes beyond 64 bits are held at 9223372036854775807 instead of wrapping.
// File129Bytes is 125 + 4 bytes, one over the limit.
INSTANTIATE_TEST_SUITE_P(
    Table, AppManifestRefusal,
    testing::Values(
        Refusal{"EmptyBody", "", notJson}, Refusal{"OnlyByteOrderMark", "\xEF\xBB\xBF", notJson},
        Refusal{"TopLevelArray", "[1,2]", notJson}, Refusal{"BareString", "\"ORLIX-LINUX\"", notJson},
        Refusal{"BrokenJson", "{\"product\": \"ORLIX-LINUX\",", notJson},
        Refusal{"TrailingGarbage", goodFields().dump() + "x", notJson},
        Refusal{"ProductLowerCase", with("product", "orlix-linux"),
                "manifest is for product 'orlix-linux', not ORLIX-LINUX"},
        Refusal{"ProductMissing", without("product"), "manifest is for product '', not ORLIX-LINUX"},
        Refusal{"ProductNotString", with("product", 5), "manifest is for product '', not ORLIX-LINUX"},
        // The product comes before everything else.
        Refusal{"ProductBeforeVersion", Json{{"product", "X"}, {"version", "bad"}}.dump(),
                "manifest is for product 'X', not ORLIX-LINUX"},
        Refusal{"VersionTwoParts", with("version", "1.2"), "bad version '1.2'"},
        Refusal{"VersionFourParts", with("version", "1.2.3.4"), "bad version '1.2.3.4'"},
        Refusal{"VersionEmptyPart", with("version", "1..3"), "bad version '1..3'"},
        Refusal{"VersionNegative", with("version", "1.-2.3"), "bad version '1.-2.3'"},
        Refusal{"VersionLetter", with("version", "1.2.x"), "bad version '1.2.x'"},
        Refusal{"VersionLeadingBlank", with("version", " 1.2.3"), "bad version ' 1.2.3'"},
        Refusal{"VersionMissing", without("version"), "bad version ''"},
        Refusal{"VersionNumber", with("version", 1.2), "bad version ''"},
        Refusal{"FileJustExtension", with("file", ".deb"), "manifest file name '.deb'" + badFile},
        Refusal{"FileBlank", with("file", "zavren orlix.deb"), "manifest file name 'zavren orlix.deb'" + badFile},
        Refusal{"FileSlash", with("file", "../x.deb"), "manifest file name '../x.deb'" + badFile},
        Refusal{"FileInFolder", with("file", "a/x.deb"), "manifest file name 'a/x.deb'" + badFile},
        Refusal{"FileZip", with("file", "orlix.zip"), "manifest file name 'orlix.zip'" + badFile},
        Refusal{"FileMacPackage", with("file", "orlix.pkg"), "manifest file name 'orlix.pkg'" + badFile},
        Refusal{"FileEmpty", with("file", ""), "manifest file name ''" + badFile},
        Refusal{"FileMissing", without("file"), "manifest file name ''" + badFile},
        Refusal{"File129Bytes", with("file", std::string(125, 'a') + ".deb"),
                "manifest file name '" + std::string(125, 'a') + ".deb'" + badFile},
        Refusal{"FileNonAscii", with("file", "orl\xC3\xAFx.deb"), "manifest file name 'orl\xC3\xAFx.deb'" + badFile},
        Refusal{"DigestShort", with("sha256", digest.substr(1)), "bad sha256"},
        Refusal{"DigestLong", with("sha256", digest + "0"), "bad sha256"},
        Refusal{"DigestLetterG", with("sha256", "g" + digest.substr(1)), "bad sha256"},
        Refusal{"DigestMissing", without("sha256"), "bad sha256"},
        Refusal{"SizeOneTooMany", with("size", 209715201), "bad size 209715201"},
        Refusal{"SizeZero", with("size", 0), "bad size 0"}, Refusal{"SizeNegative", with("size", -5), "bad size -5"},
        Refusal{"SizeMissing", without("size"), "bad size 0"},
        Refusal{"SizeString", with("size", "1000"), "bad size 0"},
        Refusal{"SizeBoolean", with("size", true), "bad size 0"},
        Refusal{"SizeFractionBelowOne", with("size", 0.5), "bad size 0"},
        Refusal{"SizeBeyond64Bits", with("size", 1e30), "bad size 9223372036854775807"},
        Refusal{"SizeUnsignedBeyond64Bits", with("size", 18446744073709551615ull), "bad size 9223372036854775807"}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST(AppManifestParse, PlainNamesPass) {
    // The extension matches in either case, and the name is stored as written: "A.DEB" stays
    // "A.DEB".
    for (const char* name : {"zavren-orlix_1.4.2_amd64.deb", "A.DEB", "x.Deb", "a_b-c.d.deb", "1.deb"}) {
        EXPECT_EQ(AppManifest::parse(with("file", name)).file, name) << name;
    }
    // 124 + 4 = 128 bytes, the longest name accepted.
    const std::string longest = std::string(124, 'a') + ".deb";
    EXPECT_EQ(AppManifest::parse(with("file", longest)).file, longest);
}

} // namespace
} // namespace orlix
