#pragma once
// The boot scene and the main scene, built in code for a portrait phone: the world (camera,
// stage with the tower and the hero) and a 200-unit-wide canvas with the screen groups.
namespace qf {

class Node;

void BuildPreTitleScene(Node& root);
void BuildMainScene(Node& root);

}  // namespace qf
