#pragma once

// The kinds of item the sheet edits: the numbers of the view's first three modes.
enum ItemKind : int { LectureKind = 0, CourseKind = 1, TaskKind = 2 };
