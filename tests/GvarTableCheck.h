// Checks a table of declared configuration variables: each is found by name
// exactly once, with its type, flags and default (as the configuration text
// would write it: integers in decimal, floats by %g, bools true/false).
#pragma once

#include "Global/Gvar/Gvar.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <strings.h>

struct GvarRow {
    const char* name;
    int type;
    int flags;
    const char* defaultText; // null: no default (script functions)
};

inline std::string GvarDefaultText(cGvar* var) {
    char text[64] = "";
    switch (var->GetType()) {
    case GVAR_TYPE_STRING:
        return static_cast<cSGvar*>(var)->GetDefault();
    case GVAR_TYPE_INT:
        std::snprintf(text, sizeof(text), "%d", static_cast<cIGvar*>(var)->GetDefault());
        break;
    case GVAR_TYPE_FLOAT:
        std::snprintf(text, sizeof(text), "%g", double(static_cast<cFGvar*>(var)->GetDefault()));
        break;
    case GVAR_TYPE_BOOL:
        return static_cast<cBGvar*>(var)->GetDefault() ? "true" : "false";
    default:
        break;
    }
    return text;
}

template <size_t N> void CheckGvarTable(const GvarRow (&rows)[N]) {
    BuildGvarIndex();
    for (const GvarRow& row : rows) {
        SCOPED_TRACE(row.name);
        cGvar* var = FindGvar(row.name);
        ASSERT_NE(var, nullptr);
        EXPECT_STREQ(var->GetName(), row.name);
        EXPECT_EQ(var->GetType(), row.type);
        EXPECT_EQ(var->GetFlags(), row.flags);
        if (row.defaultText) {
            EXPECT_EQ(GvarDefaultText(var), row.defaultText);
        }
        int count = 0;
        for (cGvar* v = GetFirstGvar(); v; v = v->GetNext())
            count += v->GetName() && strcasecmp(v->GetName(), row.name) == 0;
        EXPECT_EQ(count, 1) << "declared more than once";
    }
}
