// Binding an animation scene to the model scene it drives: tracks with
// channels first (node ids follow their tracks), the root offset that lines
// the two root nodes up (an animation without the root node drives morph
// keys instead), and the node map from model node ids to tracks. Node names
// are compared exactly.
#pragma once

class CEscena;

void CompactAnimationTracks(CEscena* animationScene);
bool SetAnimationRootOffset(CEscena* modelScene, CEscena* animationScene, const char* rootName);
void BuildAnimationNodeMap(CEscena* modelScene, CEscena* animationScene);
