// The character sets as the driver fills them from decoded parameters.
#include "tools/slipctl/CharacterSets.h"

namespace slipctl {

CharacterSets DefaultCharacterSets()
{
    CharacterSets sets;
    sets.Set[0].UseCodePage = 1;
    return sets;
}

CharacterSets CharacterSetsFrom(const std::string* const parameters[6])
{
    CharacterSets sets = DefaultCharacterSets();
    format::LoadCharacterSets(sets.Set, [&](std::int32_t offset, std::string& bytes) {
        const std::string* parameter = parameters[offset];
        if (parameter == nullptr)
            return false;
        bytes = *parameter;
        return true;
    });
    return sets;
}

}  // namespace slipctl
