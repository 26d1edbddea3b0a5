// An editor host that records every operation as "Name(a,b,...)" and
// answers questions from a table (no entry: no answer).
#pragma once

#include "EditorInterface/Host/EditorHost.h"

#include <map>
#include <string>
#include <vector>

class RecordingHost : public IEditorHost {
public:
    void Send(const char* operation, const Args& args) override { calls.push_back(Join(operation, args)); }
    bool Ask(const char* operation, const Args& args, Args* answer) override {
        calls.push_back(Join(operation, args));
        answer->clear();
        auto list = answerLists.find(operation);
        if (list != answerLists.end()) {
            *answer = list->second;
            return true;
        }
        auto it = answers.find(operation);
        if (it == answers.end())
            return false;
        answer->push_back(it->second);
        return true;
    }
    static std::string Join(const char* operation, const Args& args) {
        std::string text = std::string(operation) + "(";
        for (size_t i = 0; i < args.size(); ++i)
            text += (i ? "," : "") + args[i];
        return text + ")";
    }
    std::string Last() const { return calls.empty() ? "" : calls.back(); }

    std::vector<std::string> calls;
    std::map<std::string, std::string> answers;
    // Answers of several values, before the single ones.
    std::map<std::string, Args> answerLists;
};
