#include "config/SkinDefinition.h"

#include "util/FileUtil.h"

bool SkinDefinition::read(const CString& folder, RegistryKey& into, bool withCustom) {
    const CString definition = folder + "/SkinDef.jvsd";
    into.setFile(definition);
    if (folder.IsEmpty() || !FileUtil::Exists(definition))
        return false;
    into.readFile();
    const CString custom = folder + "/SkinDefCustom.jvsd";
    if (withCustom && FileUtil::Exists(custom)) {
        RegistryKey overlay(custom);
        if (overlay.readFile())
            into.copyFrom(overlay);
    }
    return true;
}
