// The root of what is on screen; the director runs exactly one scene at a
// time. A scene covers the design space (480 x 800) with its origin at the
// bottom-left corner; the game puts one layer in it and the rest on that layer.
//
//   lv::Scene* MainLayer::createScene() {
//       auto* scene = lv::Scene::create();
//       scene->addChild(MainLayer::create());
//       return scene;
//   }
#pragma once

#include "engine/Node.h"

namespace lv {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;

protected:
    Scene() = default;
};

}  // namespace lv
