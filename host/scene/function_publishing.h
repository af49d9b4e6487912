// Function publishing: an object describes functions and properties to the host's scripts
// through an interface description (FPInterfaceDesc), and answers calls of them through
// FPInterface::Invoke, which a mixin interface passes to its _dispatch_fn.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "host/base/interface_id.h"
#include "host/base/tab.h"
#include "host/base/win_types.h"
#include "host/params/param_types.h"

class ClassDesc;
class Value;

using FunctionID = short;
constexpr FunctionID FP_NO_FUNCTION = -1;

// Results of a dispatch.
using FPStatus = int;
constexpr FPStatus FPS_FAIL = 0;
constexpr FPStatus FPS_OK = 1;
constexpr FPStatus FPS_NO_SUCH_FUNCTION = -1;

// The type code of a script value: the value is a pointer to a Value.
constexpr int TYPE_VALUE = 64;

// A value passed to or returned from a published function: a type code and the value.
struct FPValue {
    int type = TYPE_VALUE;
    union {
        Value* v;
        int i;
        float f;
        void* ptr;
    };
    FPValue() : v(nullptr) {}
    FPValue(int t, Value* val) : type(t), v(val) {}
    void Load(int t, Value* val) {
        type = t;
        v = val;
    }
};

// The arguments of a call.
struct FPParams {
    Tab<FPValue> params;
};

// Tags of a description's argument list.
enum FPTag {
    properties = 0x1000,  // the properties follow: getter id, setter id, name, description id,
                          // type; one after the other until p_end
};

// One published property.
struct FPPropDef {
    FunctionID getter = FP_NO_FUNCTION;
    FunctionID setter = FP_NO_FUNCTION;
    std::wstring internalName;
    int descriptionId = 0;
    int type = 0;
};

class FPInterfaceDesc;

// A published interface: its description and the calls into it.
class FPInterface : public BaseInterface {
  public:
    virtual FPInterfaceDesc* GetDesc() = 0;
    // Calls function fid with the parameters p; the result goes into result.
    virtual FPStatus Invoke(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) = 0;

    // The description that stands for "no such interface".
    static FPInterfaceDesc nullInterface;
};

// An interface implemented by the object itself (mixed into its class).
class FPMixinInterface : public FPInterface {
  public:
    FPStatus Invoke(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override {
        return _dispatch_fn(fid, t, result, p);
    }
    virtual FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) = 0;
    // The description of interface id, or &nullInterface.
    virtual FPInterfaceDesc* GetDescByID(Interface_ID id) = 0;
};

// A description argument.
struct FPArg {
    using Value = std::variant<long long, const wchar_t*, ParamTag, FPTag>;
    Value value;
    FPArg(int v) : value(static_cast<long long>(v)) {}
    FPArg(unsigned v) : value(static_cast<long long>(v)) {}
    FPArg(long v) : value(static_cast<long long>(v)) {}
    FPArg(unsigned long v) : value(static_cast<long long>(v)) {}
    FPArg(const wchar_t* v) : value(v) {}
    FPArg(ParamTag v) : value(v) {}
    FPArg(FPTag v) : value(v) {}
};

class FPInterfaceDesc : public FPInterface {
  public:
    FPInterfaceDesc() = default;
    // The tagged list follows the flags: the functions (none are supported here), then
    // properties and each property's getter id, setter id, internal name, description string
    // id and type code, then p_end. The description registers with cd, which then lists it for
    // every instance of its class.
    template <typename... Args>
    FPInterfaceDesc(Interface_ID interfaceId, const wchar_t* intName, int descr,
                    ClassDesc* classDesc, ULONG flag, Args&&... args)
        : ID(interfaceId),
          internal_name(intName ? intName : L""),
          description(descr),
          cd(classDesc),
          flags(flag) {
        Parse(std::vector<FPArg>{FPArg(std::forward<Args>(args))...});
        Register();
    }
    FPInterfaceDesc(const FPInterfaceDesc&) = delete;
    FPInterfaceDesc& operator=(const FPInterfaceDesc&) = delete;
    ~FPInterfaceDesc() override;

    FPInterfaceDesc* GetDesc() override { return this; }
    Interface_ID GetID() override { return ID; }
    // A description answers no calls itself.
    FPStatus Invoke(FunctionID, TimeValue, FPValue&, FPParams*) override {
        return FPS_NO_SUCH_FUNCTION;
    }
    // The property of name (case ignored, as scripts spell it), or null.
    const FPPropDef* FindProperty(const wchar_t* name) const;

    Interface_ID ID;
    std::wstring internal_name;
    int description = 0;
    ClassDesc* cd = nullptr;
    ULONG flags = 0;
    std::vector<FPPropDef> props;
    // Empty, or what was wrong with the tag list.
    std::string parseError;

  private:
    void Parse(const std::vector<FPArg>& args);
    void Register();
};

// Every interface description that a class descriptor lists, for the class of cid/sid.
std::vector<FPInterfaceDesc*> InterfacesOfClass(ULONG superClassId, ULONG classIdA, ULONG classIdB);
