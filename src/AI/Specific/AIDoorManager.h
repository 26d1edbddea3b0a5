// cAIDoorManager: opens or closes every door of the level (and switches off
// the invisible blockers) so a graph can be built or tested with free
// passages, then puts each door back as it was. Made on first use; lives
// until the program ends.
#pragma once

#include <map>
#include <string>
#include <vector>

class cAIDoorManager {
public:
    static cAIDoorManager* GetInstance();

    void OpenAllDoors();
    void CloseAllDoors();
    void RestoreAllDoors();

    const std::map<std::string, std::string>& GetDoorStates() const { return m_doors; }
    const std::vector<std::string>& GetBlockers() const { return m_blockers; }

private:
    // door name -> the action it ran when the doors were last opened or closed
    std::map<std::string, std::string> m_doors;
    std::vector<std::string> m_blockers;
};

// Installs the map validator's reach into the graphs, the smart objects, the
// level script and the graph log.
void InstallAIMapValidator();
