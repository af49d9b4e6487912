// A scene of one object: a base triangle mesh placed by a node, with one modifier applied to
// it, evaluated as the host's pipeline does.
#pragma once

#include <memory>

#include "host/mesh/mesh.h"
#include "host/scene/object.h"

namespace hostapp {

// The default base: a flat 5000 x 4000 rectangle in the XY plane, centred on the origin and
// facing +Z, made of two triangles whose shared diagonal is hidden (like the host's plane).
Mesh DefaultBaseMesh();

// The node of the base object: placed at the origin, unturned and unscaled.
class SceneNode : public INode {
  public:
    explicit SceneNode(ULONG h) : handle(h) {}
    Matrix3 GetObjectTM(TimeValue t, Interval* valid = nullptr) override;
    ULONG GetHandle() override { return handle; }

  private:
    ULONG handle;
};

class Scene {
  public:
    explicit Scene(Mesh baseMesh);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Runs the pipeline at time t: a fresh copy of the base object goes through mod's
    // ModifyObject, and what comes out is the result. Returns the seconds that ModifyObject
    // took.
    double Evaluate(Modifier& mod, TimeValue t);
    // The mesh of the last evaluation's result (the base before the first evaluation, or when
    // the result is not a triangle mesh).
    const Mesh& Result() const;
    const Mesh& Base() const { return base; }
    // The node that places the object.
    INode& Node() { return node; }

  private:
    struct ObjectDeleter {
        void operator()(Object* o) const { o->DeleteThis(); }
    };
    Mesh base;
    SceneNode node;
    // The object at the end of the pipeline after the last evaluation.
    std::unique_ptr<Object, ObjectDeleter> result;
};

}  // namespace hostapp
