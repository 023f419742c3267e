"""The settings file a technician writes for the quirky instrument, from its
manual: the commands of each channel and the link's quirks. Imported by
the fixture and the tests, with the port the instrument listens on."""

INI = """; QI-2, the quirky bench instrument of the tests (quirky_instrument.py)
[device]
title = Instrument QI-2
detail = banc de test, 127.0.0.1
transport = {transport}
host = 127.0.0.1
port = {port}
serial = {serial}
baud = 115200
; a busy test machine may be slow: the instrument itself answers at once
timeout_ms = 500
; its first answer after a connection takes 400 ms
first_answer_ms = 1500
hold_off_ms = {hold_off}
; its watchdog closes the connection at its 50th command
commands_per_connection = {per_connection}
terminator = \\n
trace = {trace}

[analog_input.0]
name = tension CH1 (V)
read = CONF:CH {{channel1}};READ?

[analog_input.1]
name = tension CH2 (V)
read = CONF:CH {{channel1}};READ?

[analog_input.2]
name = courant (A)
read = MEAS:CURR? 1
scale = 0.001
resolution = 0.0001

[analog_output.0]
name = consigne (V)
set = VOUT {{channel1}},{{value}}
read = VOUT? {{channel1}}
answer = none
min = -10
max = 10

[binary_input.0]
name = porte fermée
read = DIG? {{channel1}}
on = HIGH
off = LOW

[binary_input.1]
name = alarme
read = DIG? {{channel1}}
on = high, 1
off = low, 0

[relay.0]
name = relais 1
set = RLY {{channel1}},{{state}}
read = RLY? {{channel1}}
on = ON
off = OFF
answer = none

[relay.1]
name = relais 2
set = RLY {{channel1}},{{state}}
read = RLY? {{channel1}}
"""


def ini_text(port=0, serial="", hold_off=1000, per_connection=50, trace="off"):
    return INI.format(transport="serial" if serial else "tcp", port=port or 5025, serial=serial,
                      hold_off=hold_off, per_connection=per_connection, trace=trace)
