// Puzzle boards drawn as text for the puzzle tests: five rows of four characters, a digit
// naming the block on that cell and "." an empty cell. Each block's place and size come from
// the cells its digit covers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/dialogs/PuzzleModel.h"

inline const std::vector<std::string> kStartBoard = {"0112", "0112", "3445", "3675", "8..9"};

inline std::array<PuzzleBlock, PuzzleModel::kBlocks> boardFrom(
    const std::vector<std::string>& rows) {
    std::array<PuzzleBlock, PuzzleModel::kBlocks> blocks{};
    std::array<bool, PuzzleModel::kBlocks> seen{};
    EXPECT_EQ(rows.size(), static_cast<size_t>(PuzzleModel::kRows));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        for (int c = 0; c < static_cast<int>(rows[r].size()); ++c) {
            const char ch = rows[r][c];
            if (ch < '0' || ch > '9')
                continue;
            PuzzleBlock& b = blocks[static_cast<size_t>(ch - '0')];
            if (!seen[static_cast<size_t>(ch - '0')]) {
                seen[static_cast<size_t>(ch - '0')] = true;
                b = PuzzleBlock{1, 1, c, r};
            }
            b.width = std::max(b.width, c - b.column + 1);
            b.height = std::max(b.height, r - b.row + 1);
        }
    }
    for (bool s : seen) EXPECT_TRUE(s) << "every block is on the board";
    return blocks;
}
