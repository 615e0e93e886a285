#pragma once
#include "storage/xml/WellFormed.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string_view>
#include <vector>

// The root's content of a large document checked in pieces on several
// threads at once (see WellFormed::CheckHead). The cuts between pieces are
// guesses: the first start tag after evenly spaced places. A cut inside a
// comment, CDATA section, processing instruction or a child's content makes
// a piece fail; the content is then well-formed only as far as the pieces
// before the first failed one, and WellFormed::CheckRest judges the rest.
class ContentCheck {
public:
    // Told, in document order and one call at a time, how far the content has
    // been found well-formed.
    class Sink {
    public:
        // Up to the "<" of a child of the root, the first of its piece
        // (the first child of all for the first piece).
        virtual void CheckedTo(const char *child) = 0;
        // Up to the root's end tag: the whole content.
        virtual void CheckedAll(const char *rootEnd) = 0;

    protected:
        ~Sink() = default;
    };

    static constexpr std::size_t kAll = std::size_t(-1);

    // Checks the head and the tail and cuts the content into pieces of about
    // pieceBytes. False when the document is not for this check (a document
    // type declaration, an empty root or one not named root) or its head or
    // tail does not pass: then WellFormed::Check must judge it whole.
    bool Prepare(std::string_view text, WellFormed::Declared declared, std::string_view root, std::size_t pieceBytes);
    std::size_t Pieces() const { return cuts_.size() - 1; }
    std::string_view Root() const { return root_; }

    // Checks pieces until none is left to take; on any number of threads.
    void Run(Sink &sink);
    // Waits for the pieces other threads are checking. Where the content is
    // known well-formed up to, at the start of the first piece that failed;
    // kAll when every piece passed.
    std::size_t Wait();

private:
    enum class State : unsigned char { Open, Passed, Failed };
    struct Piece {
        State state = State::Open;
        const char *firstChild = nullptr;
    };

    void Cut(std::size_t content, std::size_t rootEnd, std::size_t pieceBytes);
    std::size_t NextTagStart(std::size_t at, std::size_t end) const;
    bool CheckPiece(std::size_t index, const char **firstChild) const;
    void Finished(std::size_t index, bool passed, const char *firstChild, Sink &sink);
    void Report(std::size_t index, Sink &sink) const;

    std::string_view text_;
    std::string_view root_;
    // Piece i is text_ from cuts_[i] to cuts_[i + 1]; the last cut is at the
    // root's end tag.
    std::vector<std::size_t> cuts_;
    std::vector<Piece> pieces_;
    std::atomic<std::size_t> next_{0};
    std::atomic<std::size_t> firstFailed_{kAll}; // pieces after it need no check
    std::mutex lock_;
    std::condition_variable allFinished_;
    std::size_t finished_ = 0;
    std::size_t passedRun_ = 0; // the pieces from the first on that passed
};
