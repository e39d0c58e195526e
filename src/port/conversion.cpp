#include "port/conversion.h"

#include "port/messages.h"
#include "port/syntax/expression.h"
#include "port/zavro/language.h"

namespace port {

void Conversion::problem(int file, int line, const std::string& why)
{
    result.problems.push_back({file >= 0 ? files[static_cast<size_t>(file)].path : std::string(), line, why});
}

void Conversion::define(const std::string& key, std::optional<int64_t> value, const std::vector<Token>* operands)
{
    auto before = values.find(key);
    if (before != values.end() && (!value || before->second != value))
        redefined.insert(key);
    values[key] = value;
    if (!wideValues(dialect))
        return;
    // A label: the next place among the addresses.
    Range r = addressRange(places++);
    if (value) {
        r = Range::of(*value);
    } else if (operands != nullptr) {
        const auto e = parseWhole(*operands, dialect, parsing(), nullptr);
        r = e ? rangeOf(*e, [this](const std::string& n) { return nameRange(n); }, dialect) : Range::any();
        // "X EQU $": the address of this place.
        if (r.order == Range::HERE)
            r.order = places++;
    }
    auto it = ranges.find(key);
    ranges[key] = it == ranges.end() ? r : it->second.joined(r);
}

std::optional<uint8_t> Conversion::mnemonicValue(const std::string& name) const
{
    if (!dialect.mnemonicValues || values.count(nameKey(name, dialect)) != 0)
        return std::nullopt;
    return zavro.mnemonicCode(upper(name));
}

const std::pair<std::string, int64_t>* Conversion::predefinedName(const std::string& name) const
{
    const std::string key = nameKey(name, dialect);
    if (values.count(key) != 0)
        return nullptr;
    for (const auto& p : dialect.predefined)
        if (nameKey(p.first, dialect) == key)
            return &p;
    return nullptr;
}

std::optional<int64_t> Conversion::valueOfName(const std::string& name) const
{
    const std::string key = nameKey(name, dialect);
    auto it = values.find(key);
    if (it != values.end())
        return read && redefined.count(key) != 0 ? std::nullopt : it->second;
    if (const auto* p = predefinedName(name))
        return p->second;
    if (auto code = mnemonicValue(name))
        return *code;
    return std::nullopt;
}

Range Conversion::nameRange(const std::string& name) const
{
    auto it = ranges.find(nameKey(name, dialect));
    if (it != ranges.end())
        return it->second;
    if (const auto* p = predefinedName(name))
        return Range::of(p->second);
    // A name the source never defines: zavro reports it, and the lines that
    // use it are taken to read it as an address.
    return addressRange();
}

std::optional<int64_t> Conversion::fullValueOf(const std::vector<Token>& tokens, std::string* why) const
{
    const auto e = parseWhole(tokens, dialect, parsing(), why);
    if (!e)
        return std::nullopt;
    return evaluateValue(*e, [this](const std::string& name) { return valueOfName(name); }, dialect);
}

std::optional<uint16_t> Conversion::valueOf(const std::vector<Token>& tokens, std::string* why) const
{
    auto v = fullValueOf(tokens, why);
    if (!v)
        return std::nullopt;
    return static_cast<uint16_t>(*v & 0xFFFF);
}

}  // namespace port
