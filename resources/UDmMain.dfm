object DmMain: TDmMain
  object JvAppIniFileStorageMain: TJvAppIniFileStorage
    AutoFlush = True
    AutoReload = True
    BooleanStringFalseValues = 'FALSE, NO, N'
    BooleanStringTrueValues = 'TRUE, YES, Y'
    FlushOnDestroy = True
  end
  object JvComputerInfoEx: TJvComputerInfoEx
  end
end
