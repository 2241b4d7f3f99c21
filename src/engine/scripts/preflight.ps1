# The preflight: before a job changes anything, it makes sure that this Windows has every command,
# named parameter, CIM class and method and System32 tool the job may use, so that an older or
# trimmed-down Windows stops the job before its first change instead of half way through. What a
# job needs is read from the job's own text with PowerShell's parser: its body and every engine
# function the body calls, directly or not. A use the engine already tests for first (a parameter
# inside "if ((Get-Command X).Parameters.ContainsKey('P'))", or a line marked "# feature-detected")
# is left out.

# One thing a job needs. Kind: 'command', 'parameter', 'class', 'method' or 'tool'.
function New-JobNeed([string]$Kind, [string]$Command, [string]$Name, [string]$Namespace) {
    New-Object PSObject -Property @{ Kind = $Kind; Command = $Command; Name = $Name; Namespace = $Namespace }
}

function Get-AstAncestor($Ast, [string]$TypeName) {
    $a = $Ast.Parent
    while ($null -ne $a -and $a.GetType().Name -ne $TypeName) { $a = $a.Parent }
    $a
}

# The text of a literal argument (a bare word or a quoted constant), else $null.
function Get-LiteralText($Ast) {
    if ($Ast -is [System.Management.Automation.Language.StringConstantExpressionAst]) { return $Ast.Value }
    $null
}

# A parameter's argument: after the colon (-Confirm:$false) or the element after the parameter.
function Get-ParameterArgument($Command, [string]$Name) {
    $elements = $Command.CommandElements
    for ($i = 1; $i -lt $elements.Count; $i++) {
        $el = $elements[$i]
        if ($el -is [System.Management.Automation.Language.CommandParameterAst] -and $el.ParameterName -eq $Name) {
            if ($null -ne $el.Argument) { return $el.Argument }
            if ($i + 1 -lt $elements.Count) { return $elements[$i + 1] }
        }
    }
    $null
}

# Keys of a table splatted as @Name: its literal @{ } and every "$Name.Key = " in the same block.
function Get-SplatKeys($Command, [string]$Name) {
    $scope = Get-AstAncestor $Command 'ScriptBlockAst'
    $keys = @()
    $assignments = $scope.FindAll({ param($n) $n -is [System.Management.Automation.Language.AssignmentStatementAst] }, $true)
    foreach ($a in $assignments) {
        $left = $a.Left
        if ($left -is [System.Management.Automation.Language.VariableExpressionAst] -and $left.VariablePath.UserPath -eq $Name) {
            $table = $a.Right.Find({ param($n) $n -is [System.Management.Automation.Language.HashtableAst] }, $true)
            if ($null -ne $table) { foreach ($pair in $table.KeyValuePairs) { $keys += "$(Get-LiteralText $pair.Item1)" } }
        } elseif ($left -is [System.Management.Automation.Language.MemberExpressionAst] -and
            $left.Expression -is [System.Management.Automation.Language.VariableExpressionAst] -and
            $left.Expression.VariablePath.UserPath -eq $Name) {
            $keys += "$(Get-LiteralText $left.Member)"
        }
    }
    $keys | Where-Object { $_ -ne '' }
}

# True when the engine tests for the parameter itself before using it.
function Test-FeatureDetected($Command, [string]$CommandName, [string]$Parameter) {
    if ($Command.Extent.StartScriptPosition.Line -match '#\s*feature-detected') { return $true }
    $pattern = '(?i)Get-Command\s+[''"]?' + [regex]::Escape($CommandName) + '[''"]?\s*\)\.Parameters\.ContainsKey\(\s*[''"]' + [regex]::Escape($Parameter) + '[''"]\s*\)'
    $a = $Command.Parent
    while ($null -ne $a) {
        if ($a -is [System.Management.Automation.Language.IfStatementAst]) {
            foreach ($clause in $a.Clauses) {
                $inside = $Command.Extent.StartOffset -ge $clause.Item2.Extent.StartOffset -and $Command.Extent.EndOffset -le $clause.Item2.Extent.EndOffset
                if ($inside -and $clause.Item1.Extent.Text -match $pattern) { return $true }
            }
        }
        $a = $a.Parent
    }
    $false
}

# The CIM class a CIM command names: -ClassName (or its first bare argument), or, for
# -InputObject $x, the class of the Get-CimInstance whose result was assigned to $x.
function Get-CimClassUse($Command) {
    $class = Get-LiteralText (Get-ParameterArgument $Command 'ClassName')
    if (-not $class -and $Command.CommandElements.Count -gt 1) { $class = Get-LiteralText $Command.CommandElements[1] }
    $ns = Get-LiteralText (Get-ParameterArgument $Command 'Namespace')
    $source = Get-ParameterArgument $Command 'InputObject'
    if (-not $class -and $source -is [System.Management.Automation.Language.VariableExpressionAst]) {
        $scope = Get-AstAncestor $Command 'ScriptBlockAst'
        $name = $source.VariablePath.UserPath
        $sources = $scope.FindAll({ param($n) $n -is [System.Management.Automation.Language.AssignmentStatementAst] -and
                $n.Left -is [System.Management.Automation.Language.VariableExpressionAst] -and $n.Left.VariablePath.UserPath -eq $name }, $true)
        foreach ($s in $sources) {
            $get = $s.Right.Find({ param($n) $n -is [System.Management.Automation.Language.CommandAst] -and $n.GetCommandName() -eq 'Get-CimInstance' }, $true)
            if ($null -ne $get) {
                $class = Get-LiteralText (Get-ParameterArgument $get 'ClassName')
                $ns = Get-LiteralText (Get-ParameterArgument $get 'Namespace')
            }
        }
    }
    if (-not $class) { return $null }
    if (-not $ns) { $ns = 'root/cimv2' }
    New-Object PSObject -Property @{ Class = $class; Namespace = $ns }
}

# Everything that the statements $Start use, following calls into the functions that $Script
# defines (and script text kept in a variable those functions run). $Skip: functions not to
# follow (the preflight itself).
function Get-JobNeeds($Script, $Start, [string[]]$Skip = @()) {
    $functions = @{}
    foreach ($f in $Script.FindAll({ param($n) $n -is [System.Management.Automation.Language.FunctionDefinitionAst] }, $true)) { $functions[$f.Name] = $f }
    # Script text that a function runs elsewhere (a runspace of its own): $script:Name = @' ... '@.
    $texts = @{}
    foreach ($a in $Script.EndBlock.Statements) {
        if ($a -is [System.Management.Automation.Language.AssignmentStatementAst] -and $a.Left -is [System.Management.Automation.Language.VariableExpressionAst]) {
            $value = $a.Right.Find({ param($n) $n -is [System.Management.Automation.Language.StringConstantExpressionAst] -and "$($n.StringConstantType)" -eq 'SingleQuotedHereString' }, $true)
            if ($null -ne $value) { $texts[($a.Left.VariablePath.UserPath -replace '^script:', '')] = $value.Value }
        }
    }
    $needs = New-Object System.Collections.ArrayList
    $known = @{}
    $add = {
        param($need)
        $key = "$($need.Kind)|$($need.Command)|$($need.Name)|$($need.Namespace)"
        if (-not $known.ContainsKey($key)) { $known[$key] = $true; [void]$needs.Add($need) }
    }
    $followed = @{}
    foreach ($s in $Skip) { $followed[$s] = $true }
    $queue = New-Object System.Collections.Queue
    foreach ($s in @($Start)) { $queue.Enqueue($s) }
    while ($queue.Count -gt 0) {
        $ast = $queue.Dequeue()
        foreach ($v in $ast.FindAll({ param($n) $n -is [System.Management.Automation.Language.VariableExpressionAst] }, $true)) {
            $name = $v.VariablePath.UserPath -replace '^script:', ''
            if ($texts.ContainsKey($name) -and -not $followed.ContainsKey('$' + $name)) {
                $followed['$' + $name] = $true
                $queue.Enqueue([System.Management.Automation.Language.Parser]::ParseInput($texts[$name], [ref]$null, [ref]$null))
            }
        }
        foreach ($c in $ast.FindAll({ param($n) $n -is [System.Management.Automation.Language.CommandAst] }, $true)) {
            $name = $c.GetCommandName()
            if (-not $name) { continue }
            if ($name -eq 'Get-ToolPath') {
                $tool = Get-LiteralText $c.CommandElements[1]
                if ($tool) { & $add (New-JobNeed 'tool' '' $tool '') }
                continue
            }
            if ($functions.ContainsKey($name)) {
                if (-not $followed.ContainsKey($name)) { $followed[$name] = $true; $queue.Enqueue($functions[$name].Body) }
                continue
            }
            if ($c.Extent.StartScriptPosition.Line -match '#\s*feature-detected') { continue }
            & $add (New-JobNeed 'command' $name '' '')
            $parameters = @()
            foreach ($el in $c.CommandElements) {
                if ($el -is [System.Management.Automation.Language.CommandParameterAst]) { $parameters += $el.ParameterName }
                elseif ($el -is [System.Management.Automation.Language.VariableExpressionAst] -and $el.Splatted) { $parameters += @(Get-SplatKeys $c $el.VariablePath.UserPath) }
            }
            foreach ($p in $parameters) {
                if (-not (Test-FeatureDetected $c $name $p)) { & $add (New-JobNeed 'parameter' $name $p '') }
            }
            if (@('Get-CimInstance', 'Invoke-CimMethod', 'Get-CimClass', 'New-CimInstance') -contains $name) {
                $cim = Get-CimClassUse $c
                if ($null -ne $cim) {
                    & $add (New-JobNeed 'class' '' $cim.Class $cim.Namespace)
                    $method = Get-LiteralText (Get-ParameterArgument $c 'MethodName')
                    if ($method) { & $add (New-JobNeed 'method' $cim.Class $method $cim.Namespace) }
                }
            }
        }
    }
    , $needs.ToArray()
}

# True when PowerShell would bind -$Name to one of the command's parameters: the name or an
# alias, in any letter case, or the beginning of exactly one parameter's name or aliases.
function Test-ParameterName($CommandInfo, [string]$Name) {
    $prefixOf = @{}
    foreach ($p in $CommandInfo.Parameters.Values) {
        foreach ($n in @($p.Name) + @($p.Aliases)) {
            if ([string]::Equals($n, $Name, [System.StringComparison]::OrdinalIgnoreCase)) { return $true }
            if ($n.StartsWith($Name, [System.StringComparison]::OrdinalIgnoreCase)) { $prefixOf[$p.Name] = $true }
        }
    }
    $prefixOf.Count -eq 1
}

# Marks each need Found ($true or $false) as this Windows has it. Commands are looked up once.
function Test-JobNeeds($Needs) {
    $commands = @{}
    $classes = @{}
    foreach ($n in $Needs) {
        $found = $false
        switch ($n.Kind) {
            'command' {
                if (-not $commands.ContainsKey($n.Command)) {
                    $info = Get-Command -Name $n.Command -CommandType Cmdlet, Function, Alias -ErrorAction SilentlyContinue | Select-Object -First 1
                    if ($info -is [System.Management.Automation.AliasInfo]) { $info = $info.ResolvedCommand }
                    $commands[$n.Command] = $info
                }
                $found = $null -ne $commands[$n.Command]
            }
            'parameter' {
                $info = $commands[$n.Command]
                # A missing command is reported once, by itself.
                $found = $null -eq $info -or (Test-ParameterName $info $n.Name)
            }
            { $_ -eq 'class' -or $_ -eq 'method' } {
                $key = $n.Namespace + ':' + $(if ($n.Kind -eq 'class') { $n.Name } else { $n.Command })
                if (-not $classes.ContainsKey($key)) {
                    $cls = $null
                    try { $cls = Get-CimClass -ClassName ($key -replace '^.*:', '') -Namespace $n.Namespace -ErrorAction Stop } catch {}
                    $classes[$key] = $cls
                }
                $cls = $classes[$key]
                if ($n.Kind -eq 'class') { $found = $null -ne $cls }
                else { $found = $null -eq $cls -or @($cls.CimClassMethods | Where-Object { $_.Name -eq $n.Name }).Count -gt 0 }
            }
            'tool' { $found = Test-Path -LiteralPath (Get-ToolPath $n.Name) }
        }
        $n | Add-Member -NotePropertyName Found -NotePropertyValue $found -Force
    }
    , @($Needs)
}

# What a user reads about a need: "Format-Volume -FileSystem", "robocopy.exe", ...
function Get-JobNeedText($Need) {
    switch ($Need.Kind) {
        'command' { $Need.Command }
        'parameter' { $Need.Command + ' -' + $Need.Name }
        'class' { 'the CIM class ' + $Need.Name }
        'method' { 'the ' + $Need.Name + ' method of ' + $Need.Command }
        'tool' { $Need.Name }
    }
}

# Called at the start of the protected block of every job: stops it, before its first change,
# when this Windows lacks anything the job's body may use. Every missing item gets a line of its
# own in the log; the error names them all.
function Assert-JobNeeds {
    $self = (Get-Command Assert-JobNeeds).ScriptBlock.Ast
    $root = $self
    while ($null -ne $root.Parent) { $root = $root.Parent }
    $call = $root.Find({ param($n) $n -is [System.Management.Automation.Language.CommandAst] -and $n.GetCommandName() -eq 'Assert-JobNeeds' }, $true)
    $block = Get-AstAncestor $call 'TryStatementAst'
    if ($null -eq $block) { return }
    $needs = Test-JobNeeds (Get-JobNeeds $root $block.Body @('Assert-JobNeeds'))
    $lines = @($needs | Where-Object { -not $_.Found } | ForEach-Object { 'This Windows lacks ' + (Get-JobNeedText $_) + ', which this operation needs.' })
    if ($lines.Count -eq 0) { return }
    foreach ($l in $lines) { Log $l }
    throw (($lines -join "`n") + ' Nothing was changed.')
}
