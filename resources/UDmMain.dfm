object DmMain: TDmMain
end
