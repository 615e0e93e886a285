#include "storage/xml/ContentCheck.h"

#include "storage/xml/XmlChars.h"

#include <cstring>
#include <exception>
#include <string>

bool ContentCheck::Prepare(std::string_view text, WellFormed::Declared declared, std::string_view root,
                           std::size_t pieceBytes)
{
    text_ = text;
    WellFormed::Head head;
    if (!WellFormed::CheckHead(text, declared, &head) || !head.plain || head.root != root)
        return false;
    root_ = head.root;
    // The last end tag of that name, unless the epilog holds one in a
    // comment or instruction: then the tail fails and so does this.
    const std::size_t rootEnd = text.rfind(std::string("</").append(root));
    if (rootEnd == std::string_view::npos || rootEnd < head.content || !WellFormed::CheckTail(text, rootEnd, root_))
        return false;
    Cut(head.content, rootEnd, pieceBytes);
    return true;
}

void ContentCheck::Cut(std::size_t content, std::size_t rootEnd, std::size_t pieceBytes)
{
    cuts_.assign(1, content);
    for (;;) {
        const std::size_t from = cuts_.back();
        if (rootEnd - from <= pieceBytes)
            break;
        const std::size_t cut = NextTagStart(from + pieceBytes, rootEnd);
        if (cut >= rootEnd)
            break;
        cuts_.push_back(cut);
    }
    cuts_.push_back(rootEnd);
    pieces_.assign(Pieces(), Piece());
}

// The next "<" from at that may start a start tag: one followed by a name's
// first byte. Text and attribute values hold no "<", so in a document of
// ours, whose children hold nothing but text, it starts a child of the root.
std::size_t ContentCheck::NextTagStart(std::size_t at, std::size_t end) const
{
    while (at < end) {
        const void *found = std::memchr(text_.data() + at, '<', end - at);
        if (!found)
            return end;
        at = static_cast<std::size_t>(static_cast<const char *>(found) - text_.data()) + 1;
        const auto next = static_cast<unsigned char>(at < end ? text_[at] : '/');
        if (next >= 0x80 || (XmlChars::kClasses.of[next] & XmlChars::kNameStart))
            return at - 1;
    }
    return end;
}

void ContentCheck::Run(Sink &sink)
{
    for (;;) {
        const std::size_t index = next_.fetch_add(1, std::memory_order_relaxed);
        if (index >= Pieces())
            return;
        const char *firstChild = nullptr;
        // Past a failed piece the verdict comes from CheckRest anyway.
        const bool passed = index < firstFailed_.load(std::memory_order_relaxed) && CheckPiece(index, &firstChild);
        Finished(index, passed, firstChild, sink);
    }
}

bool ContentCheck::CheckPiece(std::size_t index, const char **firstChild) const
{
    const std::string_view piece = text_.substr(cuts_[index], cuts_[index + 1] - cuts_[index]);
    try {
        return WellFormed::CheckPiece(piece, firstChild);
    } catch (const std::exception &) {
        return false; // out of memory: CheckRest tries again on the caller's thread
    }
}

void ContentCheck::Finished(std::size_t index, bool passed, const char *firstChild, Sink &sink)
{
    std::lock_guard<std::mutex> lock(lock_);
    pieces_[index] = {passed ? State::Passed : State::Failed, firstChild};
    if (!passed && index < firstFailed_.load(std::memory_order_relaxed))
        firstFailed_.store(index, std::memory_order_relaxed);
    for (; passedRun_ < Pieces() && pieces_[passedRun_].state == State::Passed; ++passedRun_)
        Report(passedRun_, sink);
    if (++finished_ == Pieces())
        allFinished_.notify_all();
}

void ContentCheck::Report(std::size_t index, Sink &sink) const
{
    if (index == 0 && pieces_[0].firstChild)
        sink.CheckedTo(pieces_[0].firstChild);
    if (index + 1 < Pieces())
        sink.CheckedTo(text_.data() + cuts_[index + 1]);
    else
        sink.CheckedAll(text_.data() + cuts_.back());
}

std::size_t ContentCheck::Wait()
{
    std::unique_lock<std::mutex> lock(lock_);
    allFinished_.wait(lock, [this] { return finished_ == Pieces(); });
    return passedRun_ == Pieces() ? kAll : cuts_[passedRun_];
}
