// The depth lists' text-to-integer rule on any text: a value or its error,
// and every value it gives reads back from its decimal text.
#include "common/error.h"
#include "app/integer_text.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvel;
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const std::int32_t value = StrToInt(text);
        if (StrToInt(std::to_string(value)) != value) std::abort();
    } catch (const Error&) {
    }
    return 0;
}
