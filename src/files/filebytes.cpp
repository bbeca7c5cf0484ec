/*
 * Opens a regular file and hands out its bytes, either copied or mapped. RegularFile owns the
 * descriptor and records the length at opening; readWholeFile and MappedFile hold that length
 * against the caller's limit before they allocate or map. MappedFile then enters its address range
 * in a process-wide table, which the SIGBUS handler searches by fault address. When no entry can
 * be made, it reads the file into private memory instead, behind the same data() and size().
 */
#include "files/filebytes.h"

#include "common/error.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace quorvel {

std::string cannotOpenMessage(const std::string& path) { return "Cannot open file " + path; }

// Without a reason the text comes from errno, so call this before anything that may change errno.
Error cannotOpen(const std::string& path, const char* reason) {
    return Error(cannotOpenMessage(path), reason ? reason : systemReason());
}

RegularFile::RegularFile(const std::string& path) : path_(path) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer
    // for ever. It changes nothing for the regular file that is read.
    descriptor_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor_ < 0) throw cannotOpen(path);
    struct stat info {};
    if (fstat(descriptor_, &info) != 0) {
        // Built before close, which may overwrite the errno left by fstat. The destructor does not
        // run when a constructor throws, so the descriptor is closed by hand.
        const Error failure = cannotOpen(path);
        ::close(descriptor_);
        throw failure;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(descriptor_);
        throw cannotOpen(path, "not a regular file");
    }
    length_ = static_cast<std::uint64_t>(info.st_size);
}

RegularFile::~RegularFile() { ::close(descriptor_); }

void RegularFile::readRuns(std::uint64_t offset, std::span<const Run> runs) const {
    // At most IOV_MAX runs a call; a call that reads less goes on where it stopped.
    std::vector<iovec> pieces;
    pieces.reserve(runs.size());
    for (const Run& run : runs) pieces.push_back({run.bytes, run.length});
    std::size_t next = 0;
    while (next < pieces.size()) {
        // A preadv whose buffers are all empty returns 0, which would be taken below for the end
        // of the file.
        if (pieces[next].iov_len == 0) {
            ++next;
            continue;
        }
        const int count = static_cast<int>(std::min<std::size_t>(pieces.size() - next, IOV_MAX));
        const ssize_t got = ::preadv(descriptor_, &pieces[next], count, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw cannotOpen(path_);
        if (got == 0) throw cannotOpen(path_, "the file could not be read to its end");
        offset += static_cast<std::uint64_t>(got);
        // Steps past what was read. With runs of 4, 0 and 6 bytes and got = 7, the first takes 4,
        // the empty one 0 and the third 3; the third stays current, and the next call reads its
        // last 3 bytes.
        for (auto left = static_cast<std::size_t>(got); left > 0;) {
            const std::size_t taken = std::min(left, pieces[next].iov_len);
            pieces[next].iov_base = static_cast<std::uint8_t*>(pieces[next].iov_base) + taken;
            pieces[next].iov_len -= taken;
            left -= taken;
            if (pieces[next].iov_len == 0) ++next;
        }
    }
}

void RegularFile::readStart(std::uint8_t* into, std::size_t size) const {
    std::size_t done = 0;
    while (done < size) {
        // pread leaves the descriptor's own position alone, so each call of readStart begins at
        // the first byte again.
        const ssize_t got = ::pread(descriptor_, into + done, size - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw cannotOpen(path_);
        if (got == 0) throw cannotOpen(path_, "the file could not be read to its end");
        done += static_cast<std::size_t>(got);
    }
}

FileBytes readWholeFile(const std::string& path, std::uint64_t maxBytes, const std::string& tooLargeMessage) {
    const RegularFile file(path);
    if (file.length() > maxBytes) throw Error(tooLargeMessage);
    FileBytes bytes(static_cast<std::size_t>(file.length())); // left unset: the read fills it
    // A file grown since it was opened gives just its first length() bytes; one that has shrunk
    // throws.
    file.readStart(bytes.data(), bytes.size());
    return bytes;
}

namespace {

// The mapped files, for the handler of SIGBUS: a page past the end of a file
// cut short while mapped is replaced by a page of zeros.
constexpr int kMappingSlots = 64;
// An end of 0 marks a free slot, which the handler passes over because no address lies below 0.
// The entries are atomics since a signal handler must not wait for a mutex.
std::atomic<std::uintptr_t> mappedBegin[kMappingSlots];
std::atomic<std::uintptr_t> mappedEnd[kMappingSlots];
struct sigaction earlierBusHandler;

void zerosForCutPages(int signal, siginfo_t* info, void* context) {
    const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (int i = 0; i < kMappingSlots; ++i) {
        const std::uintptr_t begin = mappedBegin[i].load(), end = mappedEnd[i].load();
        if (at < begin || at >= end) continue;
        const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        // Rounds down to the page: with pages of 4096 bytes, address 10000 gives 10000 / 4096 *
        // 4096 = 8192. MAP_FIXED puts the zeros in place of the old page, and on return the
        // faulting read runs again.
        void* const start = reinterpret_cast<void*>(at / page * page);
        if (::mmap(start, page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) return;
    }
    // Not ours: as the handler before would have done.
    if ((earlierBusHandler.sa_flags & SA_SIGINFO) && earlierBusHandler.sa_sigaction) {
        earlierBusHandler.sa_sigaction(signal, info, context);
        return;
    }
    if (earlierBusHandler.sa_handler != SIG_DFL && earlierBusHandler.sa_handler != SIG_IGN && earlierBusHandler.sa_handler) {
        earlierBusHandler.sa_handler(signal);
        return;
    }
    ::signal(SIGBUS, SIG_DFL); // the fault comes again, and ends the program as it would have
}

std::mutex mappingMutex;

int registerMapping(const std::uint8_t* bytes, std::size_t size) {
    const std::lock_guard<std::mutex> lock(mappingMutex);
    // Runs once, and its result stays: after a failure every later file is copied. A second
    // installation would save this handler as earlierBusHandler, and a fault outside the table
    // would make it call itself without end.
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_sigaction = zerosForCutPages;
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        return ::sigaction(SIGBUS, &action, &earlierBusHandler) == 0;
    }();
    if (!installed) return -1;
    for (int i = 0; i < kMappingSlots; ++i)
        if (mappedEnd[i].load() == 0) {
            mappedBegin[i] = reinterpret_cast<std::uintptr_t>(bytes);
            mappedEnd[i] = reinterpret_cast<std::uintptr_t>(bytes) + size;
            return i;
        }
    return -1;
}

} // namespace

MappedFile::MappedFile(const std::string& path, std::uint64_t maxBytes, const std::string& tooLargeMessage) {
    const RegularFile file(path);
    if (file.length() > maxBytes) throw Error(tooLargeMessage);
    size_ = static_cast<std::size_t>(file.length());
    // mmap refuses a length of 0, so an empty file keeps a null data() and takes no slot.
    if (size_ == 0) return;
    // The mapping outlives the descriptor, which `file` closes when this constructor ends.
    void* const mapped = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, file.descriptor(), 0);
    if (mapped == MAP_FAILED && errno == ENOMEM) throw std::bad_alloc(); // no address space left for it
    if (mapped == MAP_FAILED) throw cannotOpen(path);
    bytes_ = static_cast<const std::uint8_t*>(mapped);
    slot_ = registerMapping(bytes_, size_);
    if (slot_ < 0) {
        // Without the handler a file cut short would end the program: read it whole instead.
        void* const copy = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ::munmap(mapped, size_);
        bytes_ = nullptr;
        if (copy == MAP_FAILED) throw std::bad_alloc();
        try {
            file.readStart(static_cast<std::uint8_t*>(copy), size_);
        } catch (...) {
            ::munmap(copy, size_);
            throw;
        }
        bytes_ = static_cast<const std::uint8_t*>(copy);
    }
}

MappedFile::~MappedFile() {
    if (slot_ >= 0) {
        mappedEnd[slot_] = 0;
        mappedBegin[slot_] = 0;
    }
    // Frees a mapping of the file or the private copy alike, since both are size_ bytes from mmap.
    if (bytes_) ::munmap(const_cast<std::uint8_t*>(bytes_), size_);
}

} // namespace quorvel
