// Code tables through iconv: each table converted once, byte by byte, into a table of UTF-8.
#include "tools/slipview/CodeTables.h"

#include <iconv.h>

#include <array>
#include <map>
#include <mutex>

namespace slipview {

namespace {

// Maps printer table numbers to iconv names and decodes bytes to UTF-8 through tables built on
// first use. ToUtf8 asks CodeTable for the table; CodeTable finds the name, has Build convert the
// 256 byte values once, and keeps the result in a map shared by all threads under a mutex. The
// default table's number must stay in kTables, since unknown numbers fall back to it.
struct TableName {
    std::uint8_t Number;
    const char* Iconv;
};

// ESC t numbers as ESC/POS printers number their tables.
constexpr TableName kTables[] = {
    {0, "CP437"},      {2, "CP850"},      {3, "CP860"},       {4, "CP863"},       {5, "CP865"},
    {13, "CP857"},     {14, "CP737"},     {15, "ISO-8859-7"}, {16, "CP1252"},     {17, "CP866"},
    {18, "CP852"},     {19, "CP858"},     {33, "CP775"},      {34, "CP855"},      {35, "CP861"},
    {36, "CP862"},     {37, "CP864"},     {39, "ISO-8859-2"}, {40, "ISO-8859-15"}, {44, "CP1125"},
    {45, "CP1250"},    {46, "CP1251"},    {47, "CP1253"},     {48, "CP1254"},     {49, "CP1255"},
    {50, "CP1256"},    {51, "CP1257"},
};

constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD


// One byte through iconv; the replacement character when iconv has none for it.
std::string ConvertByte(iconv_t cd, std::uint8_t b)
{
    char in[1] = {static_cast<char>(b)};
    char out[8] = {};
    char* inPtr = in;
    char* outPtr = out;
    std::size_t inLeft = 1, outLeft = sizeof out;
    // Resets the conversion state, so nothing left from the byte before affects this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // An empty output counts as a failure too, since iconv can accept a byte without writing a
    // character for it.
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || outPtr == out)
        return kReplacement;
    return std::string(out, static_cast<std::size_t>(outPtr - out));
}

Utf8Table Build(const char* name)
{
    Utf8Table table;
    iconv_t cd = iconv_open("UTF-8", name);
    for (unsigned b = 0; b < 256; ++b) {
        // ASCII bypasses iconv, so it stays readable even when iconv_open fails and the upper half
        // becomes replacement characters.
        if (b < 0x80)
            table[b] = std::string(1, static_cast<char>(b));
        else if (cd == reinterpret_cast<iconv_t>(-1))
            table[b] = kReplacement;
        else
            table[b] = ConvertByte(cd, static_cast<std::uint8_t>(b));
    }
    if (cd != reinterpret_cast<iconv_t>(-1))
        iconv_close(cd);
    return table;
}

}  // namespace

const char* CodeTableName(std::uint8_t n)
{
    for (const TableName& t : kTables)
        if (t.Number == n)
            return t.Iconv;
    return nullptr;
}

const Utf8Table& CodeTable(std::uint8_t n)
{
    static std::mutex lock;
    static std::map<std::uint8_t, Utf8Table> built;
    const char* name = CodeTableName(n);
    if (!name) {
        // Changing n as well as name lets all unknown numbers share the default's single map
        // entry.
        n = kDefaultCodeTable;
        name = CodeTableName(n);
    }
    // Held while building, so two threads cannot build the same table twice. The reference
    // returned outlives the lock because std::map does not move its entries on insertion and none
    // is erased.
    const std::lock_guard<std::mutex> hold(lock);
    auto it = built.find(n);
    if (it == built.end())
        it = built.emplace(n, Build(name)).first;
    return it->second;
}
std::string ToUtf8(std::string_view bytes, std::uint8_t n)
{
    const Utf8Table& table = CodeTable(n);
    std::string out;
    for (const char c : bytes)
        out += table[static_cast<std::uint8_t>(c)];
    return out;
}

}  // namespace slipview
