/* The entry points of the USB-UIRT driver library (libuuirtdrv.so) as this program calls them.
 * Only the driver information, open, receive-callback and close entry points are called; the
 * other five must still be present, so that a library that lacks any of them is refused.
 * Parameters of the entry points that are never called are given as untyped pointers.
 *
 * An open failure returns UUIRT_INVALID_HANDLE and leaves its reason in errno. The receive
 * callback is called on a thread of the driver, once for each received code, with the code as
 * a zero-terminated text and the user-data value given to UUIRTSetReceiveCallback; after
 * UUIRTClose has returned the driver calls it no more. */
#ifndef JUKOVANT_UUIRTDRV_H
#define JUKOVANT_UUIRTDRV_H

#ifdef __cplusplus
extern "C" {
#endif

typedef void* UUIRT_HANDLE;
#define UUIRT_INVALID_HANDLE ((UUIRT_HANDLE)(long)-1)

/* The only interface version this program accepts. */
#define UUIRT_DRIVER_VERSION 0x100

/* errno after a failed UUIRTOpen. */
#define UUIRT_ERROR_NO_DEVICE 0x20000001
#define UUIRT_ERROR_NO_RESPONSE 0x20000002
#define UUIRT_ERROR_NO_DLL 0x20000003
#define UUIRT_ERROR_VERSION 0x20000004

typedef void (*UUIRT_RECEIVE_CALLBACK)(const char* code, void* userData);

typedef int (*UUIRT_GET_DRV_INFO)(unsigned int* version);
typedef UUIRT_HANDLE (*UUIRT_OPEN)(void);
typedef int (*UUIRT_CLOSE)(UUIRT_HANDLE device);
typedef int (*UUIRT_SET_RECEIVE_CALLBACK)(UUIRT_HANDLE device, UUIRT_RECEIVE_CALLBACK callback,
                                          void* userData);
typedef int (*UUIRT_UNCALLED)(UUIRT_HANDLE device, void* a, void* b, void* c, void* d);

int UUIRTGetDrvInfo(unsigned int* version);
UUIRT_HANDLE UUIRTOpen(void);
int UUIRTClose(UUIRT_HANDLE device);
int UUIRTSetReceiveCallback(UUIRT_HANDLE device, UUIRT_RECEIVE_CALLBACK callback, void* userData);
int UUIRTGetUUIRTInfo(UUIRT_HANDLE device, void* a, void* b, void* c, void* d);
int UUIRTGetUUIRTConfig(UUIRT_HANDLE device, void* a, void* b, void* c, void* d);
int UUIRTSetUUIRTConfig(UUIRT_HANDLE device, void* a, void* b, void* c, void* d);
int UUIRTTransmitIR(UUIRT_HANDLE device, void* a, void* b, void* c, void* d);
int UUIRTLearnIR(UUIRT_HANDLE device, void* a, void* b, void* c, void* d);

#ifdef __cplusplus
}
#endif

#endif
