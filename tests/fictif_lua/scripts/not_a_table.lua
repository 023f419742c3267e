return "a device"
