#pragma once
// The two tables that carry a generation from phase to phase: RoutineList,
// filled by the binary reader, and InterfaceList, filled by the prototype
// parser and written out by the source generator.

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace engine {

// The type of a parameter or of a routine's result:
// 0 none, 1 STRING, 2 SHORT, 3 LONG, 4 and 5 SREAL, 6 to 255 no known type.
using TypeCode = std::uint8_t;

inline constexpr TypeCode kTypeNone = 0;
inline constexpr TypeCode kTypeString = 1;
inline constexpr TypeCode kTypeShort = 2;
inline constexpr TypeCode kTypeLong = 3;
inline constexpr TypeCode kTypeReal = 4;

inline constexpr int kMaxParameters = 64;
inline constexpr std::size_t kRoutineNameSize = 13;  // 12 characters and a NUL

// A routine descriptor as it stands in the binary's routine table.
struct RoutineDescriptor {
    char name[kRoutineNameSize];
    std::uint8_t unread[2];
    std::uint8_t function_flag;   // 0: procedure; anything else: function
    std::int8_t parameter_count;  // negative: no parameter follows
};
static_assert(sizeof(RoutineDescriptor) == 17);

// A parameter descriptor; in a stored BinaryRoutine its first byte holds the
// parameter's TypeCode instead of the type byte of the file.
struct ParameterDescriptor {
    std::uint8_t type;
    std::uint8_t unread[6];
};
static_assert(sizeof(ParameterDescriptor) == 7);

// One routine as the reader found it. Slots at or beyond the parameter count
// have no defined content.
struct BinaryRoutine {
    RoutineDescriptor descriptor;
    ParameterDescriptor parameters[kMaxParameters];
};

// One routine as the generator needs it.
struct InterfaceRoutine {
    char name[kRoutineNameSize];  // NUL-terminated; the bytes after it are zero
    std::int8_t parameter_count;
    TypeCode parameter_types[kMaxParameters];
    TypeCode return_type;  // 0 for a procedure, 1 to 4 for a function
};

// An ordered list of records held by value: appended at the end, walked from
// the first to the last, freed as a whole.
template <typename Record>
class RecordList {
  public:
    // Empties the list, freeing what an earlier generation left in it.
    void Initialise() { FreeAll(); }

    // Adds a copy of the record after the last one. False when no memory is
    // left, in which case the list is unchanged.
    bool Append(const Record& record) noexcept {
        try {
            records_.push_back(record);
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }

    void FreeAll() noexcept { std::vector<Record>().swap(records_); }

    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    const Record& operator[](std::size_t i) const { return records_[i]; }
    auto begin() const { return records_.begin(); }
    auto end() const { return records_.end(); }

  private:
    std::vector<Record> records_;
};

}  // namespace engine
