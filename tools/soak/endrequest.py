"""The host's end-of-program request, ESC %k ... E, kept out of the soak host's
hostile bytes.

The program reads ESC %k through the first character that ends a sequence
(! or @ to ^); its parameters are whatever comes between, any byte at all.
When that character is E the host's forms application has ended and the
program ends with it, as it should: a soak run that sent it by chance would
take the program's correct exit for a crash. So every E that would end such
a sequence becomes D (which only clears a parameter). A character right
after IAC (255) may be taken by the link's Telnet layer, so the sequence is
read on past it, and an E there becomes D too."""
import re

START = b'\x1b%k'
END_CHARS = re.compile(rb'[!@-^]')
E, D, IAC = ord('E'), ord('D'), 0xFF


class EndRequestFilter:
    """Takes the host's output piece by piece (a sequence may start in one piece and end in a
    later one) and gives it back without an end-of-program request; count says how many E it
    changed."""

    def __init__(self):
        self.open = False  # an ESC %k whose end has not come yet
        self.tail = b''    # the last bytes given back, where an ESC %k may begin
        self.count = 0

    def _end(self, buf, start):
        """Changes the E that would end the sequence whose parameters begin at start; the
        position after its end, or None when it does not end within buf."""
        pos = start
        while True:
            m = END_CHARS.search(buf, pos)
            if m is None:
                return None
            t = m.start()
            if buf[t] == E:
                buf[t] = D
                self.count += 1
            if t == 0 or buf[t - 1] != IAC:
                return t + 1
            pos = t + 1

    def feed(self, data):
        head = len(self.tail)
        buf = bytearray(self.tail + data)
        # An ESC %k may have begun in the bytes given back already.
        pos = max(0, head - 2)
        if self.open:
            pos = self._end(buf, head)
        while pos is not None:
            s = buf.find(START, pos)
            if s < 0:
                break
            pos = self._end(buf, s + len(START))
        self.open = pos is None
        self.tail = bytes(buf[-2:])
        return bytes(buf[head:])


def without_end_requests(data):
    """data, whole, without an end-of-program request."""
    return EndRequestFilter().feed(data)
