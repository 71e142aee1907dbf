/* A stand-in for the USB-UIRT driver library, built in several variants: FAKE_VERSION sets the
 * interface version it reports, FAKE_LACKS_LEARN leaves out one entry point. At run time
 * $FAKE_UUIRT_OPEN_ERROR makes UUIRTOpen fail with that errno and $FAKE_UUIRT_NO_INFO makes
 * UUIRTGetDrvInfo fail.
 *
 * Tests reach it through the same loaded copy (dlopen with RTLD_NOLOAD): fakeUuirtFire queues
 * a code text that the driver's own thread hands to the receive callback; fakeUuirtWaitIdle
 * waits until the queue is empty and no callback runs. */
#include <errno.h>
#include <pthread.h>
#include <stdlib.h>
#include <string.h>

#include "remote/uuirtdrv.h"

#ifndef FAKE_VERSION
#define FAKE_VERSION UUIRT_DRIVER_VERSION
#endif

#define QUEUE_SIZE 64
#define CODE_SIZE 64

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t changed = PTHREAD_COND_INITIALIZER;
static char queue[QUEUE_SIZE][CODE_SIZE];
static int queued = 0;
static int busy = 0;
static int running = 0;
static int stopping = 0;
static pthread_t thread;
static UUIRT_RECEIVE_CALLBACK callback = 0;
static void* callbackData = 0;
static int device = 1;

static void* driverThread(void* unused) {
    (void)unused;
    pthread_mutex_lock(&lock);
    for (;;) {
        while (!stopping && queued == 0) pthread_cond_wait(&changed, &lock);
        if (stopping)
            break;
        char code[CODE_SIZE];
        memcpy(code, queue[0], CODE_SIZE);
        memmove(queue[0], queue[1], (size_t)(queued - 1) * CODE_SIZE);
        --queued;
        UUIRT_RECEIVE_CALLBACK cb = callback;
        void* data = callbackData;
        busy = 1;
        pthread_mutex_unlock(&lock);
        if (cb)
            cb(code, data);
        pthread_mutex_lock(&lock);
        busy = 0;
        pthread_cond_broadcast(&changed);
    }
    pthread_mutex_unlock(&lock);
    return 0;
}

int UUIRTGetDrvInfo(unsigned int* version) {
    if (getenv("FAKE_UUIRT_NO_INFO"))
        return 0;
    *version = FAKE_VERSION;
    return 1;
}

UUIRT_HANDLE UUIRTOpen(void) {
    const char* error = getenv("FAKE_UUIRT_OPEN_ERROR");
    if (error && *error) {
        errno = (int)strtol(error, 0, 0);
        return UUIRT_INVALID_HANDLE;
    }
    pthread_mutex_lock(&lock);
    stopping = 0;
    queued = 0;
    running = pthread_create(&thread, 0, driverThread, 0) == 0;
    pthread_mutex_unlock(&lock);
    return &device;
}

int UUIRTClose(UUIRT_HANDLE handle) {
    (void)handle;
    pthread_mutex_lock(&lock);
    stopping = 1;
    callback = 0;
    pthread_cond_broadcast(&changed);
    pthread_mutex_unlock(&lock);
    if (running)
        pthread_join(thread, 0);
    running = 0;
    return 1;
}

int UUIRTSetReceiveCallback(UUIRT_HANDLE handle, UUIRT_RECEIVE_CALLBACK cb, void* data) {
    (void)handle;
    pthread_mutex_lock(&lock);
    callback = cb;
    callbackData = data;
    pthread_mutex_unlock(&lock);
    return 1;
}

int UUIRTGetUUIRTInfo(UUIRT_HANDLE h, void* a, void* b, void* c, void* d) {
    (void)h, (void)a, (void)b, (void)c, (void)d;
    return 0;
}
int UUIRTGetUUIRTConfig(UUIRT_HANDLE h, void* a, void* b, void* c, void* d) {
    (void)h, (void)a, (void)b, (void)c, (void)d;
    return 0;
}
int UUIRTSetUUIRTConfig(UUIRT_HANDLE h, void* a, void* b, void* c, void* d) {
    (void)h, (void)a, (void)b, (void)c, (void)d;
    return 0;
}
int UUIRTTransmitIR(UUIRT_HANDLE h, void* a, void* b, void* c, void* d) {
    (void)h, (void)a, (void)b, (void)c, (void)d;
    return 0;
}
#ifndef FAKE_LACKS_LEARN
int UUIRTLearnIR(UUIRT_HANDLE h, void* a, void* b, void* c, void* d) {
    (void)h, (void)a, (void)b, (void)c, (void)d;
    return 0;
}
#endif

/* Test side. */
int fakeUuirtFire(const char* code) {
    pthread_mutex_lock(&lock);
    int ok = running && queued < QUEUE_SIZE;
    if (ok) {
        strncpy(queue[queued], code, CODE_SIZE - 1);
        queue[queued][CODE_SIZE - 1] = 0;
        ++queued;
        pthread_cond_broadcast(&changed);
    }
    pthread_mutex_unlock(&lock);
    return ok;
}

void fakeUuirtWaitIdle(void) {
    pthread_mutex_lock(&lock);
    while (running && !stopping && (queued > 0 || busy)) pthread_cond_wait(&changed, &lock);
    pthread_mutex_unlock(&lock);
}
