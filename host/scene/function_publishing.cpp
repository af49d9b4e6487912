// Interface descriptions: parsing the tagged list and the registry of descriptions by class.
#include "host/scene/function_publishing.h"

#include <algorithm>
#include <cwctype>

#include "host/params/paramblock2.h"

// The shared "no such interface" description comes from the default constructor, so it is neither
// parsed nor registered.
FPInterfaceDesc FPInterface::nullInterface;

namespace {
std::vector<FPInterfaceDesc*>& Registry() {
    static std::vector<FPInterfaceDesc*> all;
    return all;
}

bool SameNoCase(const std::wstring& a, const wchar_t* b) {
    std::size_t n = 0;
    // Walks b to its terminator: running past the end of a fails, and an a longer than b fails at
    // the end, so "Amount" matches L"amount" but "Amounts" does not.
    for (; b[n]; ++n) {
        if (n >= a.size() ||
            std::towlower(static_cast<wint_t>(a[n])) != std::towlower(static_cast<wint_t>(b[n]))) {
            return false;
        }
    }
    return n == a.size();
}
}  // namespace

void FPInterfaceDesc::Parse(const std::vector<FPArg>& args) {
    // A malformed list is a fault of the plug-in's source. The description is built at
    // library load, where nothing may throw: it keeps the properties read so far and says
    // what was wrong in parseError.
    auto isNumber = [&](std::size_t i) {
        return i < args.size() && std::holds_alternative<long long>(args[i].value);
    };
    std::size_t i = 0;
    // The list is one or more properties groups: after each tag come runs of five values until
    // something that is not a number, which must be another properties tag or p_end. For
    // properties, 3, 4, L"amount", 7, 2, p_end one property is read (getter 3, setter 4,
    // description 7, type 2), and the loop returns at p_end.
    while (i < args.size()) {
        const auto& a = args[i].value;
        if (std::holds_alternative<ParamTag>(a) && std::get<ParamTag>(a) == p_end) return;
        if (!std::holds_alternative<FPTag>(a) || std::get<FPTag>(a) != properties) {
            parseError = "only properties are supported in the tag list";
            return;
        }
        ++i;
        while (isNumber(i)) {
            if (!isNumber(i + 1) || i + 2 >= args.size() ||
                !std::holds_alternative<const wchar_t*>(args[i + 2].value) || !isNumber(i + 3) ||
                !isNumber(i + 4)) {
                parseError = "a property needs getter, setter, name, description and type";
                return;
            }
            FPPropDef p;
            p.getter = static_cast<FunctionID>(std::get<long long>(args[i].value));
            p.setter = static_cast<FunctionID>(std::get<long long>(args[i + 1].value));
            const wchar_t* n = std::get<const wchar_t*>(args[i + 2].value);
            p.internalName = n ? n : L"";
            p.descriptionId = static_cast<int>(std::get<long long>(args[i + 3].value));
            p.type = static_cast<int>(std::get<long long>(args[i + 4].value));
            props.push_back(std::move(p));
            i += 5;
        }
    }
    parseError = "the tag list has no p_end";
}

// The registry and the class descriptor each keep this pointer; the destructor takes it out of
// both.
void FPInterfaceDesc::Register() {
    Registry().push_back(this);
    if (cd) cd->AddInterface(this);
}

FPInterfaceDesc::~FPInterfaceDesc() {
    auto& all = Registry();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    if (cd) cd->RemoveInterface(this);
}

const FPPropDef* FPInterfaceDesc::FindProperty(const wchar_t* name) const {
    for (const FPPropDef& p : props) {
        if (SameNoCase(p.internalName, name)) return &p;
    }
    return nullptr;
}

// Matches the super class and both parts of the class id against each registered description's
// descriptor, skipping descriptions with none; results come in registration order.
std::vector<FPInterfaceDesc*> InterfacesOfClass(ULONG superClassId, ULONG a, ULONG b) {
    std::vector<FPInterfaceDesc*> out;
    for (FPInterfaceDesc* d : Registry()) {
        if (!d->cd) continue;
        Class_ID cid = d->cd->ClassID();
        if (d->cd->SuperClassID() == superClassId && cid.PartA() == a && cid.PartB() == b) {
            out.push_back(d);
        }
    }
    return out;
}
