// The input file as qpdf reads it: positioned reads served from a window of
// the file kept in memory, so qpdf's many small seeks and reads cost no
// system call each, and the file is never held whole.
#pragma once

#include <qpdf/InputSource.hh>
#include <string>
#include <vector>

namespace tint {

class FileSource : public InputSource {
  public:
    // Takes the open descriptor `fd` (closed on destruction) of a file of
    // `size` bytes.
    FileSource(std::string name, int fd, qpdf_offset_t size);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    qpdf_offset_t findAndSkipNextEOL() override;
    std::string const& getName() const override { return name_; }
    qpdf_offset_t tell() override { return position_; }
    void seek(qpdf_offset_t offset, int whence) override;
    void rewind() override { position_ = 0; }
    size_t read(char* buffer, size_t length) override;
    void unreadCh(char) override;

    // Where reading stands, for code that reads elsewhere in between.
    struct Place {
        qpdf_offset_t position, lastOffset;
    };
    Place place() const { return {position_, last_offset}; }
    void restore(Place place) {
        position_ = place.position;
        last_offset = place.lastOffset;
    }

  private:
    // Makes the window hold `position` when the file does; false at its end.
    bool fill(qpdf_offset_t position);
    size_t readAt(qpdf_offset_t offset, char* buffer, size_t length);

    std::string name_;
    int fd_;
    qpdf_offset_t size_;
    qpdf_offset_t position_ = 0;
    std::vector<char> window_;
    qpdf_offset_t windowStart_ = 0;
    size_t windowLength_ = 0;
};

}  // namespace tint
