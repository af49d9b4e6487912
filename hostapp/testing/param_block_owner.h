#pragma once

#include <vector>

#include "host/params/paramblock2.h"

// What the host program's tests need to hold a parameter block of their own: a class
// descriptor that belongs to no plug-in, and a reference maker that owns one block and records
// which parameter each change notification was about.
namespace hostapp::test_blocks {

class TestClassDesc : public ClassDesc2 {
  public:
    TestClassDesc(const wchar_t* className, Class_ID classId) : name(className), id(classId) {}
    int IsPublic() override { return FALSE; }
    void* Create(BOOL) override { return nullptr; }
    const wchar_t* ClassName() override { return name; }
    SClass_ID SuperClassID() override { return OSM_CLASS_ID; }
    Class_ID ClassID() override { return id; }
    const wchar_t* Category() override { return L""; }

  private:
    const wchar_t* name;
    Class_ID id;
};

class BlockOwner : public ReferenceMaker {
  public:
    explicit BlockOwner(ParamBlockDesc2& desc) {
        ReplaceReference(0, new IParamBlock2(&desc, this));
    }
    ~BlockOwner() override { DeleteAllRefs(); }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return block; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage message,
                               BOOL) override {
        if (message == REFMSG_CHANGE) heard.push_back(block->LastNotifyParamID());
        return REF_SUCCEED;
    }

    IParamBlock2* block = nullptr;
    std::vector<ParamID> heard;

  protected:
    void SetReference(int, RefTargetHandle target) override {
        block = static_cast<IParamBlock2*>(target);
    }
};

}  // namespace hostapp::test_blocks
