#include "hostapp/scene.h"

#include <chrono>
#include <utility>

namespace hostapp {

namespace {
// Handles start at 1, as in the host: 0 means "no node".
constexpr ULONG kBaseNodeHandle = 1;
}  // namespace

Mesh DefaultBaseMesh() {
    constexpr float kHalfWidth = 2500.0f;   // along x
    constexpr float kHalfLength = 2000.0f;  // along y
    Mesh mesh;
    mesh.setNumVerts(4);
    mesh.setVert(0, Point3(-kHalfWidth, -kHalfLength, 0.0f));
    mesh.setVert(1, Point3(kHalfWidth, -kHalfLength, 0.0f));
    mesh.setVert(2, Point3(kHalfWidth, kHalfLength, 0.0f));
    mesh.setVert(3, Point3(-kHalfWidth, kHalfLength, 0.0f));
    mesh.setNumFaces(2);
    // Counter-clockwise seen from +Z, so both normals face up.
    mesh.faces[0].setVerts(0, 1, 2);
    mesh.faces[0].setEdgeVisFlags(1, 1, 0);
    mesh.faces[1].setVerts(0, 2, 3);
    mesh.faces[1].setEdgeVisFlags(0, 1, 1);
    for (Face& f : mesh.faces) f.setSmGroup(1);
    return mesh;
}

Matrix3 SceneNode::GetObjectTM(TimeValue t, Interval* valid) {
    (void)t;
    if (valid) *valid &= FOREVER;
    return Matrix3();
}

Scene::Scene(Mesh baseMesh) : base(std::move(baseMesh)), node(kBaseNodeHandle) {}

Scene::~Scene() = default;

double Scene::Evaluate(Modifier& mod, TimeValue t) {
    // The pipeline hands the modifier its own copy of the object, never the base itself.
    auto* input = new TriObject;
    input->mesh = base;
    ObjectState os(input);

    // A modifier just applied to an object: its context is the object's own space and box.
    Matrix3 contextTM;
    Box3 contextBox = base.getBoundingBox();
    ModContext mc;
    mc.tm = &contextTM;
    mc.box = &contextBox;

    const auto start = std::chrono::steady_clock::now();
    mod.ModifyObject(t, mc, &os, &node);
    const auto stop = std::chrono::steady_clock::now();

    // A modifier may hand on another object than it got; the one it got is then ours to free.
    if (os.obj != input) input->DeleteThis();
    result.reset(os.obj);
    return std::chrono::duration<double>(stop - start).count();
}

const Mesh& Scene::Result() const {
    if (auto* tri = dynamic_cast<TriObject*>(result.get())) return tri->mesh;
    return base;
}

}  // namespace hostapp
