/*
 * Keeps a class description's list of parameter block descriptors and drives the blocks and
 * rollouts they describe. MakeAutoParamBlocks builds a block for each auto-construct descriptor
 * and hands it to the owner's reference slot. BeginEditParams opens the wanted maps of auto-UI
 * blocks, and EndEditParams closes the maps of every block the object has. CreateParamDlgs opens
 * the maps for the material editor and returns an AutoParamDlg, whose DeleteThis ends the editing
 * and deletes the user dialog procedures. GetRsrcString loads strings into one buffer of the
 * description.
 */
#include <algorithm>

#include "host/params/paramblock2.h"
#include "host/scene/texmap.h"
#include "host/win32/resources.h"

void ClassDesc2::AddParamBlockDesc(ParamBlockDesc2* pbd) { pbDescs.push_back(pbd); }

void ClassDesc2::RemoveParamBlockDesc(ParamBlockDesc2* pbd) {
    // Erase-remove drops every copy of pbd and keeps the others in order; a pointer not in the
    // list changes nothing.
    pbDescs.erase(std::remove(pbDescs.begin(), pbDescs.end(), pbd), pbDescs.end());
}

// The first descriptor with this ID wins; nullptr when none has it.
ParamBlockDesc2* ClassDesc2::GetParamBlockDescByID(BlockID id) {
    for (ParamBlockDesc2* d : pbDescs) {
        if (d->ID == id) return d;
    }
    return nullptr;
}

void ClassDesc2::MakeAutoParamBlocks(ReferenceMaker* owner) {
    for (ParamBlockDesc2* d : pbDescs) {
        if (!(d->flags & P_AUTO_CONSTRUCT)) continue;
        auto* block = new IParamBlock2(d, owner);
        // The new block goes into the owner's reference refNo; this loop keeps no pointer to it.
        owner->ReplaceReference(d->refNo, block);
    }
}

void ClassDesc2::BeginEditParams(IObjParam* ip, ReferenceMaker* obj, ULONG flags,
                                 Animatable* prev) {
    (void)ip, (void)prev;
    for (ParamBlockDesc2* d : pbDescs) {
        if (!(d->flags & P_AUTO_UI)) continue;
        IParamBlock2* block = obj->GetParamBlockByID(d->ID);
        if (!block) continue;
        for (const ParamMapDef& m : d->maps) {
            // A testFlags of 0 opens the map always; otherwise one shared bit is enough, e.g.
            // testFlags 0x2 with flags 0x3 opens it.
            bool wanted = m.testFlags == 0 || (static_cast<ULONG>(m.testFlags) & flags) != 0;
            // A map already open is skipped, so a second BeginEditParams opens nothing twice.
            if (!wanted || block->GetMap(m.id)) continue;
            block->OpenMap(m.id);
            // The procedure is told the edited object; the cast gives null when obj is no
            // ReferenceTarget.
            if (m.dlgProc) m.dlgProc->SetThing(dynamic_cast<ReferenceTarget*>(obj));
        }
    }
}

void ClassDesc2::EndEditParams(IObjParam* ip, ReferenceMaker* obj, ULONG flags, Animatable* next) {
    (void)ip, (void)flags, (void)next;
    for (ParamBlockDesc2* d : pbDescs) {
        IParamBlock2* block = obj->GetParamBlockByID(d->ID);
        if (!block) continue;
        // Unlike BeginEditParams, this closes maps of every block regardless of P_AUTO_UI or
        // flags.
        block->CloseAllMaps();
    }
}

namespace {

// The material editor's dialog of a map whose rollouts come from its parameter blocks.
class AutoParamDlg : public ParamDlg {
  public:
    AutoParamDlg(ClassDesc2* d, ReferenceTarget* m) : cd(d), thing(m) {}
    Class_ID ClassID() override { return cd->ClassID(); }
    void SetThing(ReferenceTarget* m) override { thing = m; }
    ReferenceTarget* GetThing() override { return thing; }
    void DeleteThis() override {
        // The maps close before their procedures are deleted below.
        if (thing) cd->EndEditParams(nullptr, thing, 0, nullptr);
        // The procedures installed for these rollouts go with them.
        for (int i = 0; i < cd->NumParamBlockDescs(); ++i) {
            ParamBlockDesc2* d = cd->GetParamBlockDesc(i);
            for (const ParamMapDef& m : d->maps) {
                if (!m.dlgProc) continue;
                ParamMap2UserDlgProc* proc = m.dlgProc;
                // The descriptor's slot is cleared before the procedure deletes itself, so any map
                // still looking it up finds none.
                d->SetUserDlgProc(m.id, nullptr);
                proc->DeleteThis();
            }
        }
        // Last step: nothing of the object is touched after this.
        delete this;
    }

  private:
    ClassDesc2* cd;
    ReferenceTarget* thing;
};

}  // namespace

ParamDlg* ClassDesc2::CreateParamDlgs(HWND hwMtlEdit, IMtlParams* imp, ReferenceTarget* obj) {
    (void)hwMtlEdit, (void)imp;
    if (!obj) return nullptr;
    for (ParamBlockDesc2* d : pbDescs) {
        if (!(d->flags & P_AUTO_UI)) continue;
        IParamBlock2* block = obj->GetParamBlockByID(d->ID);
        if (!block) continue;
        for (const ParamMapDef& m : d->maps) {
            // Every map of the block opens here, whatever its testFlags.
            block->OpenMap(m.id);
        }
    }
    return new AutoParamDlg(this, obj);
}

const wchar_t* ClassDesc2::GetRsrcString(StringResID id) {
    HINSTANCE module = HInstance();
    if (!module) return nullptr;
    // The text lives in rsrcBuffer, overwritten by the next call and cut at 512 characters; null
    // when there is no module or no such string.
    return LoadStringW(module, static_cast<UINT>(id), rsrcBuffer, 512) ? rsrcBuffer : nullptr;
}
