// ReadShow takes every part's file from the reader it is given (the kit's page keeps what its
// reader read, so a part is read once however often the others change): parts named by names
// no file has, which only the test's reader knows, make the same show as the files themselves,
// each read through it once for each part it is.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/show/show_reader.h"
#include "tests/kit/kit_fixtures.h"
#include "tests/support/case_name.h"
#include "tests/support/child_process.h"

namespace {

using kit_test::Cells;

std::string Scratch() {
  static const std::string folder = testing_support::MakeTempFolder(
      std::filesystem::temp_directory_path().string(), "glowbug-part-reader");
  return folder;
}

// The parts under names of their own: each name's file, and how often it was asked for.
class NamingReader final : public show::PartReader {
 public:
  explicit NamingReader(std::map<std::string, std::string> files) : files_(std::move(files)) {}

  artfiles::Drawing Drawing(const std::string& file, uint16_t columns) override {
    return show::PartReader::Drawing(Find(file), columns);
  }
  artfiles::CharacterSet CharacterSet(const std::string& file) override {
    return show::PartReader::CharacterSet(Find(file));
  }
  artfiles::TdfFont Tdf(const std::string& file) override {
    return show::PartReader::Tdf(Find(file));
  }

  std::map<std::string, int> asked;

 private:
  std::string Find(const std::string& file) {
    ++asked[file];
    return files_.at(file);
  }

  std::map<std::string, std::string> files_;
};

Cells Drawn(int width, int height, int salt) {
  Cells cells{width, height, {}};
  for (int i = 0; i < width * height; ++i)
    cells.bytes.insert(cells.bytes.end(), {static_cast<uint8_t>(0xB0 + (i + salt) % 4),
                                           static_cast<uint8_t>(0x1F + (i % 7) * 16)});
  return cells;
}

std::vector<uint8_t> Glyphs(int salt) {
  std::vector<uint8_t> font(4096);
  for (size_t i = 0; i < font.size(); ++i) font[i] = static_cast<uint8_t>(i * 7 + salt);
  return font;
}

// The files the cases' parts are in, written once.
std::string Fixtures() {
  static const std::string folder = [] {
    const std::string scratch = Scratch();
    const auto at = [&scratch](const char* name) { return scratch + "/" + name; };
    kit_test::WriteAns(at("logo.ans"), Drawn(80, 25, 1));
    kit_test::WriteBin(at("banner.bin"), Drawn(160, 3, 2));
    kit_test::WriteBytes(at("title.f16"), Glyphs(3));
    kit_test::WriteXb(at("own-font.xb"), Drawn(80, 25, 4), Glyphs(5));
    kit_test::WriteBytes(at("letters.tdf"),
                         kit_test::TdfFile("LETTERS", 1, 1, {{'H', 2, {"\xDB\xDB", "\xDF"}}}));
    kit_test::WriteBin(at("both.bin"), Drawn(80, 3, 6));
    return scratch;
  }();
  return folder;
}

struct ReaderCase {
  const char* name;
  // Each part: its name in the show, the file of Fixtures() that holds it.
  std::map<std::string, std::string> logo, banner, font, bannerFont;
  std::string bannerText;
  std::map<std::string, int> asked;
};

std::vector<ReaderCase> Cases() {
  return {
      {"drawn_parts_and_a_font",
       {{"the logo", "logo.ans"}},
       {{"the banner", "banner.bin"}},
       {{"the font", "title.f16"}},
       {},
       "",
       {{"the logo", 1}, {"the banner", 1}, {"the font", 1}}},
      {"an_xbs_own_font_and_a_typed_banner",
       {{"the logo", "own-font.xb"}},
       {},
       {},
       {{"the letters", "letters.tdf"}},
       "HH",
       {{"the logo", 1}, {"the letters", 1}}},
      // Once for each part it is: the kit's page keeps the first reading for the second.
      {"one_drawing_as_logo_and_banner",
       {{"the art", "both.bin"}},
       {{"the art", "both.bin"}},
       {},
       {},
       "",
       {{"the art", 2}}},
  };
}

class PartReaderShow : public testing::TestWithParam<ReaderCase> {};

TEST_P(PartReaderShow, TakesEachPartFromTheReaderOnce) {
  const ReaderCase& c = GetParam();
  std::map<std::string, std::string> files;
  command_line::ShowFiles named, onDisk;
  const std::string folder = Fixtures();
  const auto name = [&files, &folder](const std::map<std::string, std::string>& part,
                                      std::string& in, std::string& disk) {
    for (const auto& [shown, file] : part) {
      files[shown] = folder + "/" + file;
      in = shown;
      disk = folder + "/" + file;
    }
  };
  name(c.logo, named.logo, onDisk.logo);
  name(c.banner, named.banner, onDisk.banner);
  name(c.font, named.font, onDisk.font);
  name(c.bannerFont, named.bannerFont, onDisk.bannerFont);
  named.bannerText = onDisk.bannerText = c.bannerText;
  NamingReader reader(files);
  const show::Show read = show::ReadShow(named, reader);
  const show::Show expected = show::ReadShow(onDisk);
  EXPECT_EQ(reader.asked, c.asked);
  EXPECT_EQ(read.logo, expected.logo);
  EXPECT_EQ(read.scrollText, expected.scrollText);
  EXPECT_EQ(read.scrollRows, expected.scrollRows);
  EXPECT_EQ(read.titleFont, expected.titleFont);
  EXPECT_EQ(read.look, expected.look);
  EXPECT_NE(read.logo, show::BuiltInShow().logo);
}

INSTANTIATE_TEST_SUITE_P(Shows, PartReaderShow, testing::ValuesIn(Cases()),
                         testing_support::CaseName<ReaderCase>);

}  // namespace
