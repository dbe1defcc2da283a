#pragma once
// A field of a record, stated once: its name, where it lies, and get and set
// by value, reached through member pointers (and an element's index where
// the way passes an array). Width, signedness and element count come from
// the member's declaration, so they cannot disagree with the record. The
// pages bind these fields, and the JSON documents and the creature table walk
// a record's table of them. No reference into a record leaves this file, so a
// packed record's members are only ever read and written by value.

#include <cstddef>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace ulv {

// The numbers a field holds.
struct NumberRange {
    long long min = 0;
    long long max = 0;

    constexpr bool holds(long long value) const { return value >= min && value <= max; }
};

// What `width` bytes hold as declared.
constexpr NumberRange declaredRange(int width, bool isSigned)
{
    const int bits = 8 * width;
    if (isSigned)
        return {-(1ll << (bits - 1)), (1ll << (bits - 1)) - 1};
    return {0, (1ll << bits) - 1};
}

// What a typed number may be: either reading of the field's bytes, so that
// -1 in an unsigned byte stores 255 and 255 in a signed one stores -1.
constexpr NumberRange typedRange(int width)
{
    return {declaredRange(width, true).min, declaredRange(width, false).max};
}

enum class FieldKind {
    Number, // `count` integers of `width` bytes (a list when count > 1)
    Text,   // a text of `width` bytes, zero-padded (width 0: any length)
    Kept,   // `width` bytes the editor keeps as the file had them
    Group,  // `count` nested records of `width` bytes each, with `fields`
};

template <typename Record>
struct Field {
    std::string_view name; // the member's name as declared
    FieldKind kind = FieldKind::Number;
    std::size_t offset = 0; // in Record, for the check that a table covers it
    int width = 0;
    bool isSigned = false;
    int count = 1;
    int index = 0; // the element that get and set reach
    long long (*getAt)(const Record&, int) = nullptr;
    void (*setAt)(Record&, int, long long) = nullptr;
    std::string (*bytesAt)(const Record&) = nullptr;
    void (*setBytesAt)(Record&, std::string_view) = nullptr;
    // A group's fields: of the record's element i when given index i.
    std::span<const Field> fields = {};

    long long get(const Record& record) const { return getAt(record, index); }
    long long get(const Record& record, int i) const { return getAt(record, i); }
    // Keeps the value's low bytes, as a store into the member does.
    void set(Record& record, long long value) const { setAt(record, index, value); }
    void set(Record& record, int i, long long value) const { setAt(record, i, value); }
    // A text's or kept run's bytes, all `width` of them (a text of width 0:
    // the text itself).
    std::string bytes(const Record& record) const { return bytesAt(record); }
    // Replaces the whole field: cut to its width, the rest zero-filled.
    void setBytes(Record& record, std::string_view bytes) const { setBytesAt(record, bytes); }

    // Element i of a list, as a field of its own.
    constexpr Field at(int i) const
    {
        Field element = *this;
        element.index = i;
        element.count = 1;
        element.offset += std::size_t(i) * std::size_t(width);
        return element;
    }

    constexpr std::size_t size() const { return std::size_t(width) * std::size_t(count); }
    constexpr NumberRange range() const { return declaredRange(width, isSigned); }
    constexpr NumberRange typed() const { return typedRange(width); }
};

namespace field_detail {

template <typename>
struct MemberOf;
template <typename Class, typename Type>
struct MemberOf<Type Class::*> {
    using T = Type;
};
template <auto member>
using TypeOf = typename MemberOf<std::remove_cv_t<decltype(member)>>::T;
template <auto member>
using Element = std::remove_all_extents_t<TypeOf<member>>;

// The number at the end of the way: element i of the one array on it.
template <auto step, auto... rest, typename T>
long long readNumber(const T& at, int i)
{
    if constexpr (sizeof...(rest) == 0) {
        if constexpr (std::is_array_v<TypeOf<step>>)
            return (at.*step)[i];
        else
            return at.*step;
    } else if constexpr (std::is_array_v<TypeOf<step>>) {
        return readNumber<rest...>((at.*step)[i], i);
    } else {
        return readNumber<rest...>(at.*step, i);
    }
}

template <auto step, auto... rest, typename T>
void writeNumber(T& at, int i, long long value)
{
    if constexpr (sizeof...(rest) == 0) {
        using E = Element<step>;
        if constexpr (std::is_array_v<TypeOf<step>>)
            (at.*step)[i] = static_cast<E>(value);
        else
            at.*step = static_cast<E>(value);
    } else if constexpr (std::is_array_v<TypeOf<step>>) {
        writeNumber<rest...>((at.*step)[i], i, value);
    } else {
        writeNumber<rest...>(at.*step, i, value);
    }
}

// The bytes of the member at the end of the way (no array on the way).
template <auto step, auto... rest, typename T>
std::string readBytes(const T& at)
{
    if constexpr (sizeof...(rest) > 0) {
        return readBytes<rest...>(at.*step);
    } else if constexpr (std::is_same_v<TypeOf<step>, std::string>) {
        return at.*step;
    } else {
        std::string bytes(sizeof(TypeOf<step>), '\0');
        std::memcpy(bytes.data(), &(at.*step), bytes.size());
        return bytes;
    }
}

template <auto step, auto... rest, typename T>
void writeBytes(T& at, std::string_view bytes)
{
    if constexpr (sizeof...(rest) > 0) {
        writeBytes<rest...>(at.*step, bytes);
    } else if constexpr (std::is_same_v<TypeOf<step>, std::string>) {
        at.*step = std::string(bytes);
    } else {
        constexpr std::size_t size = sizeof(TypeOf<step>);
        const std::size_t n = bytes.size() < size ? bytes.size() : size;
        unsigned char copy[size] = {};
        std::memcpy(copy, bytes.data(), n);
        std::memcpy(&(at.*step), copy, size);
    }
}

template <auto last>
constexpr void checkNumber()
{
    using E = Element<last>;
    static_assert(std::is_integral_v<E> && !std::is_same_v<E, bool> && !std::is_same_v<E, char>,
                  "a number field is an integer member");
    static_assert(sizeof(E) == 1 || sizeof(E) == 2 || sizeof(E) == 4);
}

template <auto... way>
struct Last;
template <auto only>
struct Last<only> {
    static constexpr auto value = only;
};
template <auto first, auto... rest>
    requires(sizeof...(rest) > 0)
struct Last<first, rest...> {
    static constexpr auto value = Last<rest...>::value;
};

} // namespace field_detail

// The number (or list of numbers) that the member pointers of `way` lead to,
// from Record's member down; `offset` is where it lies in Record.
template <typename Record, auto... way>
consteval Field<Record> numberField(std::string_view name, std::size_t offset)
{
    constexpr auto last = field_detail::Last<way...>::value;
    field_detail::checkNumber<last>();
    using Type = field_detail::TypeOf<last>;
    using E = field_detail::Element<last>;
    Field<Record> field;
    field.name = name;
    field.offset = offset;
    field.width = int(sizeof(E));
    field.isSigned = std::is_signed_v<E>;
    field.count = int(sizeof(Type) / sizeof(E));
    field.getAt = [](const Record& record, int i) { return field_detail::readNumber<way...>(record, i); };
    field.setAt = [](Record& record, int i, long long value) { field_detail::writeNumber<way...>(record, i, value); };
    return field;
}

// A text (a char array or a std::string) or bytes kept as they are (an
// unsigned byte or an array of them).
template <typename Record, FieldKind kind, auto... way>
consteval Field<Record> bytesField(std::string_view name, std::size_t offset)
{
    constexpr auto last = field_detail::Last<way...>::value;
    using Type = field_detail::TypeOf<last>;
    using E = std::remove_all_extents_t<Type>;
    static_assert(kind == FieldKind::Text || kind == FieldKind::Kept);
    static_assert(kind != FieldKind::Text || std::is_same_v<E, char> || std::is_same_v<Type, std::string>,
                  "a text is a char array or a std::string");
    static_assert(kind != FieldKind::Kept || std::is_same_v<E, unsigned char>, "kept bytes are unsigned bytes");
    Field<Record> field;
    field.name = name;
    field.kind = kind;
    field.offset = offset;
    field.width = std::is_same_v<Type, std::string> ? 0 : int(sizeof(Type));
    field.bytesAt = [](const Record& record) { return field_detail::readBytes<way...>(record); };
    field.setBytesAt = [](Record& record, std::string_view bytes) { field_detail::writeBytes<way...>(record, bytes); };
    return field;
}

// `count` nested records of `width` bytes at `offset`, laid out by `fields`.
template <typename Record>
consteval Field<Record> groupField(std::string_view name, std::size_t offset, int width, int count,
                                   std::span<const Field<Record>> fields)
{
    Field<Record> field;
    field.name = name;
    field.kind = FieldKind::Group;
    field.offset = offset;
    field.width = width;
    field.count = count;
    field.fields = fields;
    return field;
}

// Whether `fields` lie one after the other from `start` to `end`, a group's
// fields over its first record: a table that leaves out or repeats a byte of
// the record fails this.
template <typename Record>
consteval bool coversBytes(std::span<const Field<Record>> fields, std::size_t start, std::size_t end)
{
    std::size_t at = start;
    for (const Field<Record>& field : fields) {
        if (field.offset != at || field.size() == 0)
            return false;
        if (field.kind == FieldKind::Group && !coversBytes(field.fields, at, at + std::size_t(field.width)))
            return false;
        at += field.size();
    }
    return at == end;
}

template <typename Record>
consteval bool coversRecord(std::span<const Field<Record>> fields)
{
    return coversBytes(fields, 0, sizeof(Record));
}

} // namespace ulv
