#pragma once
#include "storage/xml/WellFormed.h"

#include <cstddef>

class ScheduleDatabase;

// A whole document held as UTF-8 text: checked, parsed and its items
// appended to the database's lists, as ParseDocumentBytes, IsScheduleDocument
// and LoadDocument would, with the same items and the same refusals. The
// root's children are read a thousand at a time straight from the text,
// without a tree (on worker threads for a large document, while the rest of
// the text is still being checked, its root's content in pieces on the same
// threads); pugixml parses only what is around them.
// The text is decoded in place (it is changed) and must outlive the call.
// Nothing is appended unless Loaded.
enum class TextLoad { Loaded, NotWellFormed, NotSchedule };
// For tests: childrenPerPart, root children read as one part; pieceBytes,
// check a document of any size in pieces of about that size (0: the defaults).
TextLoad LoadScheduleText(ScheduleDatabase &database, char *utf8, std::size_t size, WellFormed::Declared declared,
                          std::size_t childrenPerPart = 0, std::size_t pieceBytes = 0);
