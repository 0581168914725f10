// The reader of a text export: records one after the other, each opened by a
// "[@Key]" line, the whole stream closed by an "[@EOF]" line.
//
//   [@Key]CreateWindow        <- the key is the rest of the line, taken as is
//   [@Function]...            <- any lines up to the next marker line
//   [@Key]DestroyWindow
//   ...
//   [@EOF]                    <- everything after this line is ignored
//
// Lines end in LF, CR LF or a CR alone; a record's body is its lines, the "[@Key]" line
// first, each ended by a single LF. Lines are read whole, however long, and
// the marker test looks only at the start of a line, so a long body line can
// never be mistaken for a marker.
#pragma once

#include "file_lock.h"

#include <cstddef>
#include <string>
#include <string_view>

class RecordStream {
public:
    // The lines of one record, line feeds included, may total this much.
    static constexpr std::size_t kMaxRecordLength = 30000;

    enum class OpenStatus {
        Ok,
        CannotOpen,  // RS 1
        Empty,       // RS 2
        NotRegular,  // a folder, device, FIFO or socket: never read
        Busy,        // another program held the file's lock for too long
    };

    enum class Next {
        Record,        // key and body filled in
        End,           // the "[@EOF]" line has been reached
        MissingEnd,    // RS 3: the text ends inside a record (whose key is filled in)
        BadFirstLine,  // the text begins with neither marker
        NulInLine,     // a line holds a NUL byte, which would cut the body short for every text reader;
                       // the key is filled in when the key line itself was clean
        Oversize,      // RS 4: the record was read over and dropped; only its key is filled in
    };

    struct Record {
        std::string key;
        std::string body;
    };

    // A record as views, valid until the next call. A body whose lines stand
    // unchanged in the stream's buffer (or in the bytes of openBytes) is
    // handed out where it lies, so a caller that only passes it on copies
    // nothing.
    struct RecordView {
        std::string_view key;
        std::string_view body;
    };

    RecordStream() = default;
    RecordStream(const RecordStream&) = delete;
    RecordStream& operator=(const RecordStream&) = delete;
    ~RecordStream();

    // Opens a text export file and reads its first line.
    [[nodiscard]] OpenStatus open(const std::string& path);
    // Reads a text export held in memory (the bytes must outlive the stream).
    [[nodiscard]] OpenStatus openBytes(std::string_view bytes);

    // The next record. After End, MissingEnd, BadFirstLine or NulInLine the
    // stream is finished and every further call gives the same result.
    [[nodiscard]] Next next(Record& out);
    // The same, the record as views.
    [[nodiscard]] Next next(RecordView& out);

    void close();

    // The line (counted from 1) where the last result of next() was decided:
    // a record's key line, the bad first line, the line holding a NUL, or the
    // last line of a text that ends inside a record.
    std::size_t lineNumber() const { return resultLine_; }

private:
    struct RawLine {
        std::string_view text;  // as in the file, line end included
        bool crlf = false;      // the line ends in CR LF
        bool crOnly = false;    // the line ends in a CR alone
        bool inBuffer = false;  // text lies in the read buffer (else in carry_)
        bool hasNul = false;
    };
    bool nextLine(RawLine& line);
    void takePlainLines(std::size_t& total);
    static void appendLine(std::string& to, const RawLine& line);
    bool readLine(std::string& line);
    bool refill();
    const char* base() const { return fromMemory_ ? memory_.data() : buffer_.data(); }
    std::size_t findNul(std::size_t from) const;
    void flushRun();

    FileLock file_;
    int fd_ = -1;
    std::size_t lineNumber_ = 0;   // lines read so far
    std::size_t currentLine_ = 0;  // the number of current_
    std::size_t resultLine_ = 0;
    std::string_view memory_;
    bool fromMemory_ = false;
    std::string buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::size_t nulPos_ = std::string::npos;  // the first NUL at or after pos_ in the buffer
    bool eof_ = true;
    std::string carry_;    // a line that straddles a refill of the buffer
    // Consecutive lines of the record being read that stand unchanged in the
    // buffer are appended in one piece: before a refill, or when the run breaks.
    const char* runStart_ = nullptr;
    std::size_t runLength_ = 0;
    std::string* runTarget_ = nullptr;
    std::string current_;  // the line last read: after each record, the marker that ended it
    const char* currentAt_ = nullptr;  // where current_ stands unchanged in the buffer, if it does
    std::string key_;   // the last record's key and, when not in the buffer, body
    std::string body_;
    bool haveCurrent_ = false;
    bool finished_ = false;
    Next finalResult_ = Next::End;
};
