// The base command table: the printer bytes of each command code for a printer model that
// knows no commands of its own.  '1' and '7' ask the virtual ExpandCommand for '@' and '=', so
// a model's own versions of those codes are used.
#include <cstddef>

#include "format/Commands.h"
#include "format/SimplePrinter.h"

namespace format {

namespace {

void AppendLineEnds(std::string& out, std::int32_t count)
{
    out.reserve(out.size() + static_cast<std::size_t>(count) * bytes::kLineEnd.size());
    for (std::int32_t i = 0; i < count; ++i)
        out.append(bytes::kLineEnd);
}

}  // namespace

void TSimplePrinter::ExpandCommand(std::uint8_t code, std::string_view argument, std::string& expansion)
{
    expansion.clear();
    switch (code) {
    case command::kInitialize:
        ExpandCommand(command::kSelectCharSet0, {}, expansion);
        expansion.append(HeaderString.View());
        break;
    case command::kEndDocument: {
        AppendLineEnds(expansion, FeedLineCount);
        std::string after;
        ExpandCommand(command::kAfterEndDocument, {}, after);
        expansion.append(after);
        break;
    }
    case command::kFormFeed:
        expansion.push_back(static_cast<char>(bytes::kFormFeed));
        break;
    case command::kBell:
        expansion.push_back(static_cast<char>(bytes::kBell));
        break;
    case command::kSelectCharSet0:
        expansion.assign(CharSets[0].SelectSequence.View());
        ActiveCharSet = 0;
        break;
    case command::kSelectCharSet1:
        expansion.assign(CharSets[1].SelectSequence.View());
        ActiveCharSet = 1;
        break;
    case command::kLineFeeds: {
        std::int32_t count = 0;
        ReadIntegerArgument(argument, count);
        if (count > 0)
            AppendLineEnds(expansion, count < kMaxLineFeedCount ? count : kMaxLineFeedCount);
        break;
    }
    case command::kHexBytes:
        expansion = DecodeHexText(argument);
        break;
    default:
        break;
    }
}

}  // namespace format
