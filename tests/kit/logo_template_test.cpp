// The logo template the kit's page offers: the same cells as an XBIN and as ANSI art (each
// read back by the readers), 80x25, the scroller's rows 23-25 marked and nothing above them,
// and a logo that makes a show.
#include "common/make/logo_template.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/artfiles/drawing_file.h"
#include "common/show/show_reader.h"
#include "tests/kit/kit_fixtures.h"
#include "tests/support/child_process.h"

namespace {

TEST(LogoTemplate, IsTheSameCellsAsXbinAndAnsiAndMarksTheScrollersRows) {
  const std::string folder = testing_support::MakeTempFolder(
      std::filesystem::temp_directory_path().string(), "glowbug-logo-template");
  const std::vector<uint8_t> cells = make::LogoTemplateCells();
  ASSERT_EQ(cells.size(), 80u * 25 * 2);
  for (const auto& [name, bytes] : {std::pair{"template.xb", make::LogoTemplateXBin()},
                                    std::pair{"template.ans", make::LogoTemplateAnsi()}}) {
    SCOPED_TRACE(name);
    const std::string path = folder + "/" + name;
    kit_test::WriteBytes(path, bytes);
    const artfiles::Drawing drawing = artfiles::ReadDrawing(path);
    EXPECT_EQ(drawing.width, 80);
    EXPECT_EQ(drawing.height, 25);
    EXPECT_EQ(drawing.cells, cells);
    EXPECT_TRUE(drawing.font.empty());
    command_line::ShowFiles files;
    files.logo = path;
    const show::Show show = show::ReadShow(files);
    EXPECT_TRUE(std::equal(cells.begin(), cells.end(), show.logo.begin()));
  }
  // The shade marks every cell of rows 23-25 that no label covers, and no cell above them.
  const auto shaded = [&](int row) {
    int count = 0;
    for (int column = 0; column < 80; ++column) count += cells[(row * 80 + column) * 2] == 0xB0;
    return count;
  };
  for (int row = 0; row < 22; ++row) EXPECT_EQ(shaded(row), 0) << "row " << row + 1;
  for (int row = 22; row < 25; ++row) {
    EXPECT_GT(shaded(row), 10) << "row " << row + 1;
    EXPECT_EQ(cells[row * 80 * 2], 0xB0) << "row " << row + 1;
    EXPECT_EQ(cells[(row * 80 + 79) * 2], 0xB0) << "row " << row + 1;
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
