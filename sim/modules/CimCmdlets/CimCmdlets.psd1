@{
    ModuleVersion = '1.0.0.0'
    Description = 'Stand-in: the CIM cmdlets are provided by the QuillmoorSim module, which the stand-in host loads before every script.'
}
