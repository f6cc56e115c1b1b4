// Making a bridge object for KX_CreateJavaVM.
#pragma once

struct IKX_JavaVM;

// A new CKX_JNIVMManager from the module's heap with one reference (usage
// count 0, no last error, no class loader); null when memory is short.
IKX_JavaVM* NewBridgeObject();
