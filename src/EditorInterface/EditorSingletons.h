// The editor's script-visible singletons: the editor interface
// (EditorInterface.h), the editor helper manager (EditorHelperManager.h) and
// the grass painter (GrassBuilder.h), each made on first use.
#pragma once

#include "EditorInterface/EditorHelperManager.h"
#include "EditorInterface/EditorInterface.h"
#include "EditorInterface/GrassBuilder.h"
#include "EditorInterface/Host/EditorHooks.h"
#include "EditorInterface/Host/EditorHost.h"
#include "EditorInterface/Host/EditorView.h"
#include "EditorInterface/Host/GrassBuilder.h"
