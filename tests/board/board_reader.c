/* Runs on an ATmega328P under simavr: reads the exported table the way the
   drawing call named in its header reads it (program memory through
   pgm_read_byte or pgm_read_word, a memcpy_P into RAM, or plain reads), and
   prints every pixel on the serial port. */
#include "pic.h"

#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/pgmspace.h>
#include <avr/sleep.h>
#include <stdio.h>
#include <string.h>

static int put(char c, FILE* stream) {
    (void)stream;
    loop_until_bit_is_set(UCSR0A, UDRE0);
    UDR0 = c;
    return 0;
}
static FILE serial = FDEV_SETUP_STREAM(put, NULL, _FDEV_SETUP_WRITE);

#if defined(READ_FLASH_WORD)
#define VALUE(i) pgm_read_word(&pic[i])
#elif defined(READ_FLASH)
#define VALUE(i) pgm_read_byte(&pic[i])
#elif defined(READ_COPIED_FROM_FLASH) || defined(READ_COPIED)
static uint8_t copied[sizeof pic];
#define VALUE(i) copied[i]
#else
#define VALUE(i) pic[i]
#endif
#define EMIT(v) fprintf(&serial, "%x,", (unsigned)(v))

int main(void) {
    UCSR0B = _BV(TXEN0);
#if defined(READ_COPIED_FROM_FLASH)
    memcpy_P(copied, pic, sizeof pic);
#elif defined(READ_COPIED)
    memcpy(copied, pic, sizeof pic);
#endif
#include "pixels.inc"
    fputc('\n', &serial);
    cli();
    sleep_enable();
    sleep_cpu();
    return 0;
}
