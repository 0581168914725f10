#include "core/record_stream.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view kKeyMarker = "[@Key]";
constexpr std::string_view kEndMarker = "[@EOF]";
constexpr std::size_t kReadPiece = 1 << 16;

bool startsWith(std::string_view line, std::string_view marker) {
    return line.size() >= marker.size() && std::memcmp(line.data(), marker.data(), marker.size()) == 0;
}

bool isMarker(std::string_view line) { return startsWith(line, kKeyMarker) || startsWith(line, kEndMarker); }

// Whether a line of this many bytes opens with a marker.
bool opensWithMarker(const char* line, std::size_t length) {
    if (length < 6 || line[0] != '[' || line[1] != '@') return false;
    return std::memcmp(line + 2, "Key]", 4) == 0 || std::memcmp(line + 2, "EOF]", 4) == 0;
}

bool holdsNul(std::string_view line) { return std::memchr(line.data(), '\0', line.size()) != nullptr; }

}  // namespace

RecordStream::~RecordStream() { close(); }

RecordStream::OpenStatus RecordStream::open(const std::string& path) {
    close();
    // Read under a shared lock, so a converter writing the text meanwhile is
    // waited for; only a regular file is read, so a FIFO or a device cannot
    // hang the reader or feed it without end.
    switch (file_.open(path, O_RDONLY, FileLock::Kind::Shared)) {
    case FileLock::Status::Ok: break;
    case FileLock::Status::NotRegular: return OpenStatus::NotRegular;
    case FileLock::Status::Busy: return OpenStatus::Busy;
    case FileLock::Status::CannotOpen: return OpenStatus::CannotOpen;
    }
    fd_ = file_.fd();
    fromMemory_ = false;
    buffer_.resize(kReadPiece);
    pos_ = end_ = 0;
    nulPos_ = std::string::npos;
    eof_ = false;
    haveCurrent_ = readLine(current_);
    currentLine_ = lineNumber_;
    return haveCurrent_ ? OpenStatus::Ok : OpenStatus::Empty;
}

RecordStream::OpenStatus RecordStream::openBytes(std::string_view bytes) {
    close();
    fromMemory_ = true;
    memory_ = bytes;
    pos_ = 0;
    end_ = bytes.size();
    nulPos_ = findNul(0);
    eof_ = true;  // nothing to refill from
    haveCurrent_ = readLine(current_);
    currentLine_ = lineNumber_;
    return haveCurrent_ ? OpenStatus::Ok : OpenStatus::Empty;
}

void RecordStream::close() {
    file_.close();
    fd_ = -1;
    lineNumber_ = currentLine_ = resultLine_ = 0;
    memory_ = {};
    fromMemory_ = false;
    buffer_.clear();
    buffer_.shrink_to_fit();
    pos_ = end_ = 0;
    nulPos_ = std::string::npos;
    eof_ = true;
    carry_.clear();
    runStart_ = nullptr;
    runLength_ = 0;
    runTarget_ = nullptr;
    current_.clear();
    currentAt_ = nullptr;
    key_.clear();
    body_.clear();
    haveCurrent_ = false;
    finished_ = false;
    finalResult_ = Next::End;
}

std::size_t RecordStream::findNul(std::size_t from) const {
    if (from >= end_) return std::string::npos;
    const void* at = std::memchr(base() + from, '\0', end_ - from);
    return at ? static_cast<std::size_t>(static_cast<const char*>(at) - base()) : std::string::npos;
}

void RecordStream::flushRun() {
    if (runLength_ > 0 && runTarget_) runTarget_->append(runStart_, runLength_);
    runLength_ = 0;
}

bool RecordStream::refill() {
    if (fromMemory_ || eof_ || fd_ < 0) return false;
    flushRun();  // the run points into the buffer about to be overwritten
    for (;;) {
        ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
        if (got > 0) {
            pos_ = 0;
            end_ = static_cast<std::size_t>(got);
            nulPos_ = findNul(0);
            return true;
        }
        if (got < 0 && errno == EINTR) continue;
        // A read error ends the data like the end of the file: the record
        // being read then lacks its end and the run stops without storing it.
        eof_ = true;
        return false;
    }
}

namespace {

// Where the line starting at from ends within avail bytes: at LF, CR LF or a
// CR alone. False when the end is not yet in sight (no end, or a CR as the
// last byte, whose LF may come in the next piece).
bool findLineEnd(const char* from, std::size_t avail, std::size_t& take) {
    const void* lf = std::memchr(from, '\n', avail);
    const std::size_t limit = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - from) : avail;
    if (const void* cr = std::memchr(from, '\r', limit)) {
        const auto at = static_cast<std::size_t>(static_cast<const char*>(cr) - from);
        if (at + 1 >= avail) return false;
        take = from[at + 1] == '\n' ? at + 2 : at + 1;
        return true;
    }
    if (!lf) return false;
    take = limit + 1;
    return true;
}

}  // namespace

// The next whole line with its line end (the last line of a file may lack
// it), as it stands in the file: a view into the read buffer when the line
// lies within it, else assembled in carry_. Valid until the next call. False
// when no byte was left.
bool RecordStream::nextLine(RawLine& line) {
    if (pos_ == end_ && !refill()) return false;
    const char* from = base() + pos_;
    std::size_t take = 0;
    if (findLineEnd(from, end_ - pos_, take)) {
        line.text = std::string_view(from, take);
        line.inBuffer = true;
        line.hasNul = nulPos_ < pos_ + take;
        pos_ += take;
        if (line.hasNul) nulPos_ = findNul(pos_);
    } else {
        carry_.assign(from, end_ - pos_);
        bool nul = nulPos_ != std::string::npos;
        pos_ = end_;
        while (refill()) {
            const char* b = buffer_.data();
            if (carry_.back() == '\r') {
                // The CR that ended the last piece: CR LF or a CR alone.
                pos_ = b[0] == '\n' ? 1 : 0;
                if (pos_ == 1) carry_.push_back('\n');
                break;
            }
            const bool ends = findLineEnd(b, end_, take);
            if (!ends) take = end_;
            carry_.append(b, take);
            pos_ = take;
            if (nulPos_ < take) {
                nul = true;
                nulPos_ = findNul(take);
            }
            if (ends) break;
        }
        line.text = carry_;
        line.inBuffer = false;
        line.hasNul = nul;
    }
    ++lineNumber_;
    std::size_t n = line.text.size();
    line.crlf = n >= 2 && line.text[n - 1] == '\n' && line.text[n - 2] == '\r';
    line.crOnly = n >= 1 && line.text[n - 1] == '\r';
    return true;
}

// Adds to the run, at once, the lines ahead that need nothing done to them:
// whole in the buffer, ended by a bare LF with no CR in them, free of NUL, no
// marker, within the record's limit. The line after them is left to nextLine.
void RecordStream::takePlainLines(std::size_t& total) {
    const char* b = base();
    const std::size_t stop = nulPos_ < end_ ? nulPos_ : end_;
    std::size_t at = pos_;
    while (at < stop) {
        const char* from = b + at;
        const void* lf = std::memchr(from, '\n', stop - at);
        if (!lf) break;
        const std::size_t take = static_cast<std::size_t>(static_cast<const char*>(lf) - from) + 1;
        if (std::memchr(from, '\r', take) != nullptr || opensWithMarker(from, take) ||
            total + take > kMaxRecordLength)
            break;
        total += take;
        at += take;
        ++lineNumber_;
    }
    if (at == pos_) return;
    if (runLength_ == 0 || runStart_ + runLength_ != b + pos_) {
        flushRun();
        runStart_ = b + pos_;
    }
    runLength_ += at - pos_;
    pos_ = at;
}

// The line in its stored form: a CR LF or CR ending becomes a single LF.
void RecordStream::appendLine(std::string& to, const RawLine& line) {
    if (line.crlf) {
        to.append(line.text.data(), line.text.size() - 2);
        to.push_back('\n');
    } else if (line.crOnly) {
        to.append(line.text.data(), line.text.size() - 1);
        to.push_back('\n');
    } else {
        to.append(line.text);
    }
}

bool RecordStream::readLine(std::string& line) {
    line.clear();
    RawLine raw;
    if (!nextLine(raw)) return false;
    appendLine(line, raw);
    return true;
}

RecordStream::Next RecordStream::next(Record& out) {
    RecordView view;
    const Next result = next(view);
    out.key.assign(view.key);
    out.body.assign(view.body);
    return result;
}

RecordStream::Next RecordStream::next(RecordView& out) {
    out = {};
    auto finish = [this, &out](Next result, std::size_t line) {
        resultLine_ = line;
        runLength_ = 0;
        runTarget_ = nullptr;
        out.body = {};
        finished_ = true;
        finalResult_ = result;
        return result;
    };
    if (finished_) return finalResult_;
    if (!haveCurrent_) return finish(Next::MissingEnd, lineNumber_);

    if (!startsWith(current_, kKeyMarker)) {
        // After a record the held line is always a marker, so this is the first line.
        return finish(startsWith(current_, kEndMarker) ? Next::End : Next::BadFirstLine, currentLine_);
    }
    if (holdsNul(current_)) return finish(Next::NulInLine, currentLine_);
    resultLine_ = currentLine_;

    std::size_t keyEnd = current_.size();
    if (keyEnd > kKeyMarker.size() && current_[keyEnd - 1] == '\n') --keyEnd;
    key_.assign(current_, kKeyMarker.size(), keyEnd - kKeyMarker.size());
    out.key = key_;

    std::size_t total = current_.size();
    bool oversize = total > kMaxRecordLength;
    body_.clear();
    runTarget_ = &body_;
    runLength_ = 0;
    if (!oversize) {
        if (currentAt_) {
            // The marker line still stands in the buffer: the record's run starts there.
            runStart_ = currentAt_;
            runLength_ = current_.size();
        } else {
            body_ = current_;
        }
    }

    RawLine line;
    for (;;) {
        if (!oversize) takePlainLines(total);
        if (!nextLine(line)) return finish(Next::MissingEnd, lineNumber_);
        if (isMarker(line.text)) break;
        if (line.hasNul) return finish(Next::NulInLine, lineNumber_);
        total += line.text.size() - (line.crlf ? 1 : 0);
        if (!oversize && total > kMaxRecordLength) {
            oversize = true;
            runLength_ = 0;
            body_.clear();
            body_.shrink_to_fit();
        }
        if (oversize) continue;
        if (line.inBuffer && !line.crlf && !line.crOnly) {
            if (runLength_ == 0 || runStart_ + runLength_ != line.text.data()) {
                flushRun();
                runStart_ = line.text.data();
            }
            runLength_ += line.text.size();
        } else {
            flushRun();
            appendLine(body_, line);
        }
    }
    if (!oversize) {
        if (body_.empty()) {
            // The whole record is one piece of the buffer: handed out as it stands.
            out.body = std::string_view(runStart_, runLength_);
        } else {
            flushRun();
            out.body = body_;
        }
    }
    runLength_ = 0;
    runTarget_ = nullptr;
    current_.clear();
    appendLine(current_, line);
    currentAt_ = line.inBuffer && !line.crlf && !line.crOnly ? line.text.data() : nullptr;
    currentLine_ = lineNumber_;
    if (oversize) return Next::Oversize;
    return Next::Record;
}
