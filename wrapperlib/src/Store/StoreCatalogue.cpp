/*
 * Reads the catalogue's JSON text into SoundStoreItem records. ParseStoreCatalogue walks the
 * "packs" array and fills each record through small typed readers, which turn a missing or wrongly
 * typed field into a default instead of throwing. So one odd field costs at most its own pack,
 * while text that fails to parse, or has no pack list, ends in false with a reason.
 */
#include "Store/StoreCatalogue.h"

#include "Store/PackArchive.h"

#include <Poco/Exception.h>
#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>

#include <limits>

namespace Quarvin::JuceQuarvinLib
{

namespace
{

using Poco::JSON::Array;
using Poco::JSON::Object;

std::string Text(const Object& o, const std::string& key)
{
    // get gives an empty value for a missing key, so that case ends as an empty text too. A price
    // written as the number 5 instead of "5" also reads as empty.
    const auto v = o.get(key);
    return v.isString() ? v.extract<std::string>() : std::string();
}

bool Flag(const Object& o, const std::string& key)
{
    const auto v = o.get(key);
    // true and the integer 1 count as set; 2, the text "true" and a missing key do not.
    return v.isBoolean() ? v.extract<bool>() : (v.isInteger() && v.convert<int64_t>() == 1);
}

// Integers within int32 only; anything else gives fallback.
int32_t Int32(const Poco::Dynamic::Var& v, int32_t fallback)
{
    if (!v.isInteger())
        return fallback;
    // Compared in 64 bits before narrowing: 4294967297 cast straight to int32 would wrap to 1 and
    // pass for a real product id.
    const auto value = v.convert<int64_t>();
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        return fallback;
    return static_cast<int32_t>(value);
}

std::vector<std::string> Names(const Object& o, const std::string& key)
{
    std::vector<std::string> names;
    if (const auto list = o.getArray(key))
        for (const auto& v : *list)
            if (v.isString())
                names.push_back(v.extract<std::string>());
    return names;
}

} // namespace

bool ParseStoreCatalogue(const std::string& text, std::vector<SoundStoreItem>& items, std::string& error)
{
    try
    {
        // A root that is not an object makes extract throw, which the handlers below turn into
        // false.
        const auto root = Poco::JSON::Parser().parse(text).extract<Object::Ptr>();
        const auto packs = root ? root->getArray("packs") : nullptr;
        if (!packs)
        {
            error = "no pack list";
            return false;
        }
        for (const auto& entry : *packs)
        {
            // Checked first because extracting an object from any other type throws, and that
            // would abandon the whole catalogue for one stray entry.
            if (entry.type() != typeid(Object::Ptr))
                continue;
            const Object& o = *entry.extract<Object::Ptr>();
            SoundStoreItem item;
            item.product_id = Int32(o.get("product_id"), 0);
            item.name = Text(o, "name");
            // An id of 99999999999 or "12" in quotes has already become the fallback 0, so this
            // one test drops it.
            if (item.product_id <= 0 || !IsPlainPackName(item.name))
                continue;
            item.price = Text(o, "price");
            item.base_price = Text(o, "base_price");
            item.is_free = Flag(o, "is_free");
            item.is_currently_free = Flag(o, "is_currently_free");
            item.discount = Text(o, "discount");
            item.preset_count = Int32(o.get("preset_count"), 0);
            item.icons_folder = Text(o, "icons_folder");
            item.baseline = Text(o, "baseline");
            item.offer_label = Text(o, "offer_label");
            if (const auto parents = o.getArray("parents"))
                for (const auto& p : *parents)
                    if (p.type() == typeid(Object::Ptr))
                    {
                        const Object& parent = *p.extract<Object::Ptr>();
                        item.parents.push_back({Int32(parent.get("id"), 0), Text(parent, "name")});
                    }
            item.sound_designer = Text(o, "sound_designer");
            item.description = Text(o, "description");
            item.preview_names = Names(o, "preview_names");
            item.preset_names = Names(o, "preset_names");
            items.push_back(std::move(item));
        }
        return true;
    }
    catch (const Poco::Exception& e)
    {
        error = e.displayText();
    }
    catch (const std::exception& e)
    {
        error = e.what();
    }
    return false;
}

} // namespace Quarvin::JuceQuarvinLib
