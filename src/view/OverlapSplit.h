#pragma once
#include "view/TimetableBlock.h"

#include <cstddef>
#include <vector>

// The timetable's overlap split of the blocks of one day column.
namespace OverlapSplit {

// Member j of a group of count, in the column x0..x1: left and right, in
// single precision as the rule gives them; neighbours share a border column.
int ShareLeft(int x0, int x1, std::size_t j, std::size_t count);
int ShareRight(int x0, int x1, std::size_t j, std::size_t count);

// day: the indices of one day's blocks in list order, their rectangles set to
// the full column; narrows them as the greedy rule does.
void LayOutDay(std::vector<TimetableBlock> &blocks, const std::vector<std::size_t> &day, int x0, int x1);

} // namespace OverlapSplit
