#pragma once

// The rows of the details page of each kind, top to bottom.
namespace DetailsRows {
enum LectureRow : int { LCourse, LLocation, LAnnotation, LColour, LWeekday, LStart, LEnd, LStoreIn };
enum CourseRow : int { CName, CAbbreviation, CCode, CUrl, CStartDate, CEndDate, CStoreIn };
enum TaskRow : int { TCourse, TType, TSubject, TDueDate, TStoreIn };
} // namespace DetailsRows
